// The splash window: white, without title-bar buttons, centred.
#include "exporter/ui/SplashWindow.h"

#include <QLabel>
#include <QPushButton>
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

void SplashWindow::ShowWait(const QString& text) {
    if (waiting->text() != text) waiting->setText(text);
    if (waiting->isHidden()) {
        waiting->show();
        cancel->show();
        adjustSize();
    }
}

void SplashWindow::EndWait() {
    waiting->hide();
    cancel->hide();
    adjustSize();
}

}  // namespace tessaly::ui
