// Default answers of message boxes.
#include "exporter/userinterface/UserInterface.h"

namespace tessaly {

BoxAnswer DefaultAnswer(const MessageBox& box) noexcept {
    if (box.defaultAnswer) return *box.defaultAnswer;
    switch (box.buttons) {
        case BoxButtons::YesNo: return BoxAnswer::Yes;
        case BoxButtons::OkCancel:
        case BoxButtons::Ok: break;
    }
    return BoxAnswer::Ok;
}

}  // namespace tessaly
