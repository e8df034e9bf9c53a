/*
 * Shows the account block of Settings and drives sign-out from it. The constructor builds every
 * label and the button once. refresh() then chooses from AccountModel what they say and which are
 * visible, and it runs again on each changed() signal. confirmSignOut opens a window-modal
 * question, and the chosen button calls the model's signOut.
 */
#include "Vandrel/menubar/settings/AccountSection.h"

#include "Vandrel/data/display/DisplayColours.h"
#include "platform/PlainText.h"
#include "Vandrel/menubar/settings/Labels.h"

#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace vandrel::settings {

AccountSection::AccountSection(QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(styledLabel(QStringLiteral("Account"), TextStyle::Headline, this));

    m_line = styledLabel(QString(), TextStyle::Callout, this, true);
    m_line->setObjectName(QStringLiteral("accountLine"));
    column->addWidget(m_line);

    m_signOut = new QPushButton(QIcon::fromTheme(QStringLiteral("system-log-out")), QStringLiteral("Sign Out…"), this);
    m_signOut->setObjectName(QStringLiteral("signOut"));
    m_signOut->setAutoDefault(false);
    connect(m_signOut, &QPushButton::clicked, this, &AccountSection::confirmSignOut);
    column->addWidget(m_signOut, 0, Qt::AlignLeft);

    m_signedOut = styledLabel(QString(), TextStyle::Callout, this);
    m_signedOut->setObjectName(QStringLiteral("signedOutText"));
    setTextColour(m_signedOut, secondaryColour(this));
    column->addWidget(m_signedOut);

    m_error = styledLabel(QString(), TextStyle::Caption, this, true);
    m_error->setObjectName(QStringLiteral("accountError"));
    setTextColour(m_error, redAccent().resolved(palette()));
    column->addWidget(m_error);

    // Connected before the first refresh, so later model changes redraw the block; the direct call
    // fills it at once.
    connect(&m_model, &AccountModel::changed, this, &AccountSection::refresh);
    refresh();
}

void AccountSection::refresh()
{
    const bool signedIn = m_model.signedIn();
    // The signed-in line is cleared while signed out. Only the line and the button, or else the
    // signed-out text, are visible at any time.
    platform::plain::setText(m_line, signedIn ? m_model.line() : QString());
    m_line->setVisible(signedIn);
    m_signOut->setVisible(signedIn);
    m_signedOut->setText(m_model.signedOutText());
    m_signedOut->setVisible(!signedIn);
    platform::plain::setText(m_error, m_model.error().value_or(QString()));
    // The error line depends only on whether the model holds an error, not on the sign-in state.
    m_error->setVisible(m_model.error().has_value());
}

void AccountSection::confirmSignOut()
{
    auto *box = new QMessageBox(this);
    box->setObjectName(QStringLiteral("signOutQuestion"));
    // The box deletes itself when closed; open() returns immediately.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Question);
    box->setWindowTitle(QStringLiteral("Sign Out"));
    box->setText(QStringLiteral("Sign out of Vandrel?"));
    box->setInformativeText(QStringLiteral("“Sign Out Everywhere” signs out Vandrel on all your devices and "
                                           "removes its access to your Google account."));
    QPushButton *thisDevice = box->addButton(QStringLiteral("Sign Out of This Device"), QMessageBox::AcceptRole);
    QPushButton *everywhere = box->addButton(QStringLiteral("Sign Out Everywhere"), QMessageBox::DestructiveRole);
    QPushButton *cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    // Cancel is both the default and the escape button, so neither Return nor Escape signs out.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    // The clicked button is compared with the two sign-out buttons; Cancel matches neither and
    // does nothing.
    connect(box, &QMessageBox::buttonClicked, this, [this, thisDevice, everywhere](QAbstractButton *button) {
        if (button == thisDevice)
            m_model.signOut(false);
        else if (button == everywhere)
            m_model.signOut(true);
    });
    // open() shows the sheet without a nested event loop, and the answer arrives through
    // buttonClicked.
    box->open();
}

} // namespace vandrel::settings
