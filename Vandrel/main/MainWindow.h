#pragma once

#include <QDialog>
#include <QMainWindow>
#include <QPointer>
#include <QUrl>

namespace vandrel {

class ContentView;
class MainWindowModel;

// One main window: its small menu bar, its content over its own model, and
// the moments the model needs to hear of (first showing, later activations).
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    MainWindowModel &model() const { return *m_model; }
    ContentView &content() const { return *m_content; }

    // Delivers an item link to this window.
    void openLink(const QUrl &link);

Q_SIGNALS:
    void newWindowRequested();
    void settingsRequested();
    void aboutRequested();
    void quitRequested();
    // The window became the active one of the application.
    void activated(vandrel::MainWindow *window);
    // The model asks for a main window to come forward.
    void focusRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildMenus();
    void applicationStateChanged(Qt::ApplicationState state);
    void becameActive();
    void followPresentation();
    void fitToScreen();

    MainWindowModel *m_model = nullptr;
    ContentView *m_content = nullptr;
    bool m_shownOnce = false;
    // The first activation is the window's starting state, not a change.
    bool m_activeOnce = false;
    bool m_wasMinimized = false;
    QPointer<QDialog> m_aboutSheet;
};

} // namespace vandrel
