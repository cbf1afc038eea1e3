// The splash window: white, without title-bar buttons, centred; the wait
// for QuickBooks in it, with its keys.
#include "exporter/ui/SplashWindow.h"

#include "exporter/ui/Placement.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace tessaly::ui {

SplashWindow::SplashWindow(const SplashTexts& texts, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName("frmSplash");
    setWindowTitle(QString::fromStdString(texts.title));
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    setPalette(colours);

    auto* product = new QLabel(QStringLiteral("Tessaly Exporter 5.0"), this);
    QFont big = product->font();
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    product->setFont(big);
    product->setAlignment(Qt::AlignCenter);
    processing = new QLabel(QString::fromStdString(texts.processing), this);
    processing->setObjectName("lblProcessing");
    QFont bold = processing->font();
    bold.setBold(true);
    processing->setFont(bold);
    processing->setAlignment(Qt::AlignCenter);
    auto* tagline = new QLabel(QString::fromStdString(texts.tagline), this);
    tagline->setObjectName("Label1");
    tagline->setAlignment(Qt::AlignCenter);
    tagline->setWordWrap(true);

    waiting = new QLabel(this);
    waiting->setObjectName("lblWaiting");
    waiting->setAlignment(Qt::AlignCenter);
    waiting->setWordWrap(true);
    waiting->hide();
    cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName("cmdCancel");
    cancel->setAutoDefault(true);  // Return on it presses it
    cancel->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 24, 32, 24);
    layout->addWidget(product);
    layout->addSpacing(12);
    layout->addWidget(processing);
    layout->addWidget(tagline);
    layout->addWidget(waiting);
    layout->addWidget(cancel, 0, Qt::AlignHCenter);
    resize(460, 200);
}

bool SplashWindow::Waiting() const { return !cancel->isHidden(); }

void SplashWindow::FitAndCentre() {
    adjustSize();
    CentreOver(this, nullptr);
}

void SplashWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Centred on its screen: the boxes of the start come over its middle.
    if (!event->spontaneous()) CentreOver(this, nullptr);
}

void SplashWindow::ShowWait(const QString& text) {
    const bool changed = waiting->text() != text;
    if (changed) waiting->setText(text);
    if (!Waiting()) {
        waiting->show();
        cancel->show();
        FitAndCentre();
        activationsLeft_ = kActivations;
    } else if (changed && (height() < sizeHint().height() || width() < sizeHint().width())) {
        // A longer text wraps to more lines: the window grows to hold them.
        FitAndCentre();
    }
    // The wait is the user's to end: the window and its Cancel take the
    // keyboard. A window manager may pass over the first request (one that
    // comes while it maps the window), so it is made again at the next
    // texts until the window is active, and no more once it was: a user
    // who then turns to another window is left there.
    if (activationsLeft_ > 0) {
        if (isActiveWindow()) {
            activationsLeft_ = 0;
        } else {
            --activationsLeft_;
            raise();
            activateWindow();
        }
        cancel->setFocus(Qt::OtherFocusReason);
    }
}

void SplashWindow::EndWait() {
    // The window keeps its size: the start goes on (or ends) under it, and
    // a window manager may take its time over a resize, leaving the wait's
    // lines on screen meanwhile.
    waiting->hide();
    cancel->hide();
    update();
}

void SplashWindow::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (Waiting() && (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        cancel->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SplashWindow::closeEvent(QCloseEvent* event) {
    // Closing the window while QuickBooks is awaited is its Cancel; the
    // start goes on to say so and ends.
    if (Waiting()) {
        event->ignore();
        cancel->click();
        return;
    }
    QWidget::closeEvent(event);
}

}  // namespace tessaly::ui
