#pragma once

#include <QDialog>
#include <QUrl>
#include <QWidget>

#include <functional>

namespace vandrel::settings {

// The application's icon, filling its size, clipped to rounded corners.
class AppIconImage : public QWidget
{
    Q_OBJECT

public:
    explicit AppIconImage(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// What the application is, its version, how it reads calendars, its privacy
// and its makers. The content of the About window and of the main window's
// About sheet; doneRequested() asks its host to close.
class AboutView : public QWidget
{
    Q_OBJECT

public:
    explicit AboutView(QWidget *parent = nullptr);

    // Where links go; the desktop's handler by default. Only http(s) and
    // mailto links ever reach it.
    static void setLinkOpener(std::function<void(const QUrl &)> opener);

Q_SIGNALS:
    void doneRequested();

private:
    void openLink(const QString &link);
};

// The About window: a 480 by 560 dialog holding an AboutView that closes it
// with "Done" or Return; it deletes itself when closed.
QDialog *createAboutWindow(QWidget *parent = nullptr);
// The same content as a window-modal sheet over `parent`.
QDialog *createAboutSheet(QWidget *parent);

} // namespace vandrel::settings
