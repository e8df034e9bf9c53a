#pragma once

#include "Vandrel/menubar/settings/AccountModel.h"

#include <QWidget>

class QLabel;
class QMessageBox;
class QPushButton;

namespace vandrel::settings {

// The first block of Settings: who is signed in, and "Sign Out…" behind a
// window-modal question.
class AccountSection : public QWidget
{
    Q_OBJECT

public:
    explicit AccountSection(QWidget *parent = nullptr);

    AccountModel &model() { return m_model; }

    // Shows the sign-out question; its answer signs out or does nothing.
    void confirmSignOut();

private:
    void refresh();

    AccountModel m_model;
    QLabel *m_line;
    QPushButton *m_signOut;
    QLabel *m_signedOut;
    QLabel *m_error;
};

} // namespace vandrel::settings
