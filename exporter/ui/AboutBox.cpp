// The About box.
#include "exporter/ui/AboutBox.h"

#include "exporter/ui/Placement.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace tessaly::ui {

namespace {

// Builds the About dialog once in the constructor and afterwards changes only its texts. Texts
// made from the system facts, the edition and the program version go through Show, which keeps a
// copy and writes them into labels indexed by the Line enum. A one-second timer takes the kept
// copy, renews its memory texts and passes it to Show again. The links and the update button hand
// their addresses to the desktop to open.
QString Q(const std::string& text) { return QString::fromStdString(text); }

// `address` is what the user reads, `target` what a click opens. Both go into one two-argument arg
// call, so a percent escape such as %20 in the target is not taken for a place marker.
QLabel* Link(const QString& address, const QString& target, QWidget* parent) {
    auto* label = new QLabel(QString("<a href=\"%1\" style=\"color:blue\">%2</a>")
                                 .arg(target.toHtmlEscaped(), address.toHtmlEscaped()),
                             parent);
    label->setTextInteractionFlags(Qt::TextBrowserInteraction);
    // linkActivated is emitted only while this is off; switched on, the label would open links by
    // itself and the handler below would not run.
    label->setOpenExternalLinks(false);
    label->setCursor(Qt::PointingHandCursor);
    QObject::connect(label, &QLabel::linkActivated, parent,
                     [](const QString& url) { QDesktopServices::openUrl(QUrl(url)); });
    return label;
}

QFrame* Rule(QWidget* parent) {
    auto* rule = new QFrame(parent);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    return rule;
}

// Each value is an index into lines_, in the order of the values array in Show. kVersion is 0 and
// kLoad is 12, so kCount is 13, the size lines_ has in the header; a new line means changing all
// three places.
enum Line { kVersion, kCopyright, kComputer, kUser, kCompany, kType, kSysVersion, kBuild, kCpu,
            kPhysical, kPaging, kVirtual, kLoad, kCount };

}  // namespace

// CustomizeWindowHint with just the title hint leaves the close button off the title bar; OK or
// Escape ends the dialog.
AboutBox::AboutBox(const ProgramEdition& edition, MakerAddresses addresses, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      edition_(edition),
      addresses_(std::move(addresses)) {
    setObjectName("frmAbout");
    // The facts scroll where the screen has no room for them all (a small
    // screen at a large scale); the buttons stay in sight under them.
    auto* facts = new QWidget;
    // Widgets created with `this` as parent move to `facts` when this grid takes them, and so
    // scroll with it.
    auto* grid = new QGridLayout(facts);
    NameLabel = new QLabel(this);
    QFont big = NameLabel->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    NameLabel->setFont(big);
    for (int i = 0; i < kCount; ++i) lines_[i] = new QLabel(this);
    VersionLabel = lines_[kVersion];

    int row = 0;
    grid->addWidget(NameLabel, row++, 0, 1, 2);
    grid->addWidget(lines_[kVersion], row++, 0, 1, 2);
    grid->addWidget(lines_[kCopyright], row++, 0, 1, 2);
    grid->addWidget(Rule(this), row++, 0, 1, 2);
    for (int i : {kComputer, kUser, kCompany}) grid->addWidget(lines_[i], row++, 0, 1, 2);
    grid->addWidget(Rule(this), row++, 0, 1, 2);
    for (int i : {kType, kSysVersion, kBuild}) grid->addWidget(lines_[i], row++, 0, 1, 2);
    grid->addWidget(Rule(this), row++, 0, 1, 2);
    const std::pair<const char*, int> figures[] = {{"CPU Type:", kCpu},
                                                   {"Physical Memory:", kPhysical},
                                                   {"Paging Memory:", kPaging},
                                                   {"Virtual Memory:", kVirtual},
                                                   {"System Memory Load:", kLoad}};
    for (const auto& [caption, line] : figures) {
        grid->addWidget(new QLabel(caption, this), row, 0);
        grid->addWidget(lines_[line], row++, 1);
    }
    grid->addWidget(Rule(this), row++, 0, 1, 2);
    // The parameter was moved from in the initialiser list, so the addresses are read from the
    // member.
    const QString mail = Q(addresses_.mail);
    const std::pair<const char*, QLabel*> links[] = {
        {"Company Web Site", Link(Q(addresses_.homePage), Q(addresses_.homePage), this)},
        {"Order Page", Link(Q(addresses_.orderPage), Q(addresses_.orderPage), this)},
        {"E-Mail Address", Link(mail, "mailto:" + mail, this)}};
    for (const auto& [caption, link] : links) {
        grid->addWidget(new QLabel(caption, this), row, 0);
        grid->addWidget(link, row++, 1);
    }
    // `row` is 21 here, one past the links in rows 18 to 20. This empty row takes the spare height
    // and keeps the lines above together.
    grid->setRowStretch(row, 1);
    cmdUpdate = new QPushButton("Check for Updates", this);
    CommandOK = new QPushButton("&OK", this);
    CommandOK->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdUpdate);
    buttons->addStretch(1);
    buttons->addWidget(CommandOK);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new FittingScrollArea(facts, this), 1);
    layout->addLayout(buttons);

    connect(CommandOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdUpdate, &QPushButton::clicked, this, [this] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QDesktopServices::openUrl(QUrl(UpdateAddressText()));
        QApplication::restoreOverrideCursor();
    });

    // Needs the labels built above, and comes before the timer starts because RefreshMemory works
    // from the texts kept here.
    Show(AboutTextsFor(ReadSystemFacts(), edition_, CurrentProgramVersion()));
    timer_ = new QTimer(this);
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, &AboutBox::RefreshMemory);
    timer_->start();
}

QString AboutBox::UpdateAddressText() const {
    return Q(UpdateAddress(addresses_, edition_, CurrentProgramVersion()));
}

void AboutBox::Show(const AboutTexts& texts) {
    // Kept for the next timer tick too: texts set by a caller stay, apart from those the memory
    // refresh renews.
    texts_ = texts;
    setWindowTitle(Q(texts.caption));
    NameLabel->setText(Q(texts.name));
    const std::string* values[kCount] = {&texts.version,      &texts.copyright, &texts.computerName,
                                         &texts.userName,     &texts.companyName, &texts.systemType,
                                         &texts.systemVersion, &texts.build,     &texts.cpu,
                                         &texts.freePhysical, &texts.freePaging, &texts.freeVirtual,
                                         &texts.memoryLoad};
    for (int i = 0; i < kCount; ++i) lines_[i]->setText(Q(*values[i]));
}

void AboutBox::RefreshMemory() {
    AboutTexts texts = texts_;
    RefreshMemoryTexts(texts, ReadMemoryFacts());
    Show(texts);
}

}  // namespace tessaly::ui
