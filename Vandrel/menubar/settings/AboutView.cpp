/*
 * Builds the About content as one widget tree: a header bar with the icon, name, version and a
 * Done button, then a rule, then a scroll area holding the headline, description, good-to-know
 * bullets, a privacy box and the credits. Credits that carry a URL become rich-text links, and
 * activating one goes through openLink. openLink checks the link with isOpenableLink and hands it
 * to a single process-wide opener that setLinkOpener can replace. Done emits doneRequested, which
 * aboutDialog connects to accept. Both dialog factories share aboutDialog and differ only in
 * object name, title and modality.
 */
#include "Vandrel/menubar/settings/AboutView.h"

#include "Vandrel/data/display/DisplayColours.h"
#include "Vandrel/data/display/WindowFit.h"
#include "Vandrel/data/model/BuildConfig.h"
#include "Vandrel/menubar/settings/AboutTexts.h"
#include "Vandrel/menubar/settings/Labels.h"
#include "platform/KeyboardScroll.h"

#include <QDesktopServices>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vandrel::settings {

namespace {

// The selection flags for labels; link labels add mouse and keyboard link activation to these.
constexpr Qt::TextInteractionFlags selectable = Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard;

// A function-local static: it is created on first use and shared by every AboutView. By default it
// hands the URL to QDesktopServices.
std::function<void(const QUrl &)> &linkOpener()
{
    static std::function<void(const QUrl &)> opener = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    return opener;
}

QLabel *textLabel(const QString &text, TextStyle style, QWidget *parent)
{
    return styledLabel(text, style, parent, true);
}

QLabel *greenHeadline(const QString &text, QWidget *parent)
{
    QLabel *label = textLabel(text, TextStyle::Headline, parent);
    // The accent is resolved against the parent's palette, so parent must not be null here.
    setTextColour(label, greenAccent().resolved(parent->palette()));
    return label;
}

// Installs a vertical layout with zero margins on widget, so callers set only the spacing and any
// margins of their own.
QVBoxLayout *columnOf(QWidget *widget, int spacing)
{
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// The box behind the privacy text: a light fill of the secondary colour, outlined.
class PrivacyBox : public QFrame
{
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = secondaryColour(this);
        // The fill is the secondary colour at 10% opacity and the outline the same colour at 25%.
        fill.setAlphaF(0.10f);
        QColor stroke = secondaryColour(this);
        stroke.setAlphaF(0.25f);
        QPainterPath path;
        // The path is inset by half a pixel so that the 1-pixel antialiased stroke falls inside
        // the widget rather than being clipped at its edges. The corners have a 10-pixel radius.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        painter.fillPath(path, fill);
        painter.setPen(QPen(stroke, 1));
        painter.drawPath(path);
    }
};

QWidget *header(AboutView *view)
{
    auto *bar = new QWidget(view);
    bar->setObjectName(QStringLiteral("aboutHeader"));
    // AutoFillBackground with AlternateBase paints the header in the palette's alternate base
    // colour instead of leaving it transparent.
    bar->setAutoFillBackground(true);
    bar->setBackgroundRole(QPalette::AlternateBase);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(20, 14, 20, 14);
    row->setSpacing(14);

    auto *icon = new AppIconImage(bar);
    icon->setFixedSize(72, 72);
    // For example "Vandrel icon": a label for assistive tools, since the widget only paints an
    // image.
    icon->setAccessibleName(QStringLiteral("%1 icon").arg(appDisplayName()));
    row->addWidget(icon, 0, Qt::AlignTop);

    auto *names = new QWidget(bar);
    QVBoxLayout *namesColumn = columnOf(names, 4);
    QLabel *name = textLabel(appDisplayName(), TextStyle::Title2, names);
    name->setObjectName(QStringLiteral("appName"));
    // The font is replaced after styledLabel has set it up, using the Title2 style with DemiBold
    // weight.
    name->setFont(textStyleFont(TextStyle::Title2, QFont::DemiBold));
    name->setWordWrap(false);
    namesColumn->addWidget(name);
    QLabel *version = textLabel(versionText(), TextStyle::Caption, names);
    version->setObjectName(QStringLiteral("versionText"));
    setTextColour(version, secondaryColour(view));
    version->setWordWrap(false);
    namesColumn->addWidget(version);
    namesColumn->addStretch(1);
    row->addWidget(names, 0, Qt::AlignTop);

    row->addSpacing(8);
    // The stretch pushes Done to the right edge, leaving at least 8 pixels after the names.
    row->addStretch(1);
    auto *done = new QPushButton(QStringLiteral("Done"), bar);
    done->setObjectName(QStringLiteral("done"));
    // As the default button, Done is triggered by Return as well as by a click.
    done->setDefault(true);
    QObject::connect(done, &QPushButton::clicked, view, &AboutView::doneRequested);
    row->addWidget(done, 0, Qt::AlignTop);
    return bar;
}

QWidget *goodToKnow(QWidget *parent)
{
    auto *block = new QWidget(parent);
    QVBoxLayout *column = columnOf(block, 4);
    column->addWidget(greenHeadline(QStringLiteral("Good to know"), block));
    // Resolved once, before the loop, and used for every bullet.
    const QColor orange = orangeAccent().resolved(parent->palette());
    for (const QString &item : goodToKnowItems()) {
        auto *row = new QHBoxLayout;
        row->setSpacing(6);
        // The bullet is its own non-wrapping, top-aligned label, so wrapped item text stays
        // indented past it.
        QLabel *bullet = textLabel(QStringLiteral("•"), TextStyle::Body, block);
        bullet->setWordWrap(false);
        setTextColour(bullet, orange);
        row->addWidget(bullet, 0, Qt::AlignTop);
        QLabel *text = textLabel(item, TextStyle::Body, block);
        text->setObjectName(QStringLiteral("goodToKnowItem"));
        // Stretch factor 1 gives the item text all the width the bullet leaves.
        row->addWidget(text, 1);
        column->addLayout(row);
    }
    return block;
}

QWidget *privacy(QWidget *parent)
{
    auto *box = new PrivacyBox(parent);
    box->setObjectName(QStringLiteral("privacyBox"));
    QVBoxLayout *column = columnOf(box, 6);
    column->setContentsMargins(12, 12, 12, 12);
    auto *title = new QHBoxLayout;
    title->setSpacing(6);
    const QIcon lock = QIcon::fromTheme(QStringLiteral("security-high"));
    // Without a theme icon of that name, the title row holds only the headline.
    if (!lock.isNull()) {
        auto *image = new QLabel(box);
        image->setPixmap(lock.pixmap(16, 16));
        title->addWidget(image);
    }
    title->addWidget(greenHeadline(QStringLiteral("Privacy"), box), 1);
    column->addLayout(title);
    QLabel *text = textLabel(privacyText(), TextStyle::Callout, box);
    text->setObjectName(QStringLiteral("privacyText"));
    column->addWidget(text);
    return box;
}

} // namespace

AppIconImage::AppIconImage(QWidget *parent) : QWidget(parent)
{
}

void AppIconImage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 16, 16);
    painter.setClipPath(clip);
    // The image comes from the application's window icon, else the theme icon named by the build's
    // app id, else the painted initial below.
    QIcon icon = QGuiApplication::windowIcon();
    if (icon.isNull())
        icon = QIcon::fromTheme(QString::fromLatin1(build::appId));
    if (!icon.isNull()) {
        // The pixmap is requested at the device pixel ratio and drawn over the whole rect, inside
        // the rounded clip.
        painter.drawPixmap(rect(), icon.pixmap(size(), devicePixelRatioF()));
        return;
    }
    // No icon installed: the initial on the application's green.
    const QColor green = greenAccent().resolved(palette());
    painter.fillPath(clip, green);
    QFont font = painter.font();
    // Half the widget's height: at the header's 72 pixels, a 36-pixel bold initial.
    font.setPixelSize(height() / 2);
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.setPen(textColourOn(green));
    // left(1) takes the first character of the name, "V" for the fallback name.
    painter.drawText(rect(), Qt::AlignCenter, appDisplayName().left(1));
}

AboutView::AboutView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("aboutView"));
    // Zero spacing makes the header, the line and the scroll area touch.
    QVBoxLayout *outer = columnOf(this, 0);
    outer->addWidget(header(this));
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    outer->addWidget(line);

    auto *scroll = new QScrollArea(this);
    // A resizable widget makes the content follow the viewport's width, so with the horizontal bar
    // off, long labels wrap rather than scroll sideways.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With the vertical bar always shown, the content width stays the same whether or not the
    // content overflows.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Its texts and links take the keyboard, never the area, which keeps them in sight.
    scroll->setFocusPolicy(Qt::NoFocus);
    platform::followKeyboard(scroll);
    auto *content = new QWidget(scroll);
    QVBoxLayout *column = columnOf(content, 14);
    column->setContentsMargins(20, 20, 20, 20);
    column->addWidget(greenHeadline(aboutHeadline(), content));
    QLabel *description = textLabel(aboutDescription(), TextStyle::Body, content);
    description->setObjectName(QStringLiteral("description"));
    column->addWidget(description);
    column->addWidget(goodToKnow(content));
    column->addWidget(privacy(content));
    auto *rule = new QFrame(content);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    column->addWidget(rule);

    auto *creditsBlock = new QWidget(content);
    QVBoxLayout *creditsColumn = columnOf(creditsBlock, 6);
    const QList<Credit> lines = credits();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Credit &credit = lines[i];
        QLabel *label = nullptr;
        if (credit.url.isEmpty()) {
            label = textLabel(credit.label, i == 0 ? TextStyle::Callout : TextStyle::Caption, creditsBlock);
            if (i != 0)
                setTextColour(label, secondaryColour(this));
        } else {
            // The URL and the label are HTML-escaped before going into the anchor, so the
            // ampersand in "Privacy & Terms" or one in an address cannot break the markup.
            label = textLabel(QStringLiteral("<a href=\"%1\">%2</a>")
                                  .arg(credit.url.toString(QUrl::FullyEncoded).toHtmlEscaped(),
                                       credit.label.toHtmlEscaped()),
                              TextStyle::Callout, creditsBlock);
            label->setTextFormat(Qt::RichText);
            label->setTextInteractionFlags(selectable | Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
            // With external opening off, every click reaches openLink and its scheme check instead
            // of going straight to the desktop.
            label->setOpenExternalLinks(false);
            label->setObjectName(QStringLiteral("link"));
            connect(label, &QLabel::linkActivated, this, &AboutView::openLink);
        }
        creditsColumn->addWidget(label);
    }
    QLabel *trademark = textLabel(trademarkText(), TextStyle::Caption, creditsBlock);
    setTextColour(trademark, secondaryColour(this));
    creditsColumn->addWidget(trademark);
    column->addWidget(creditsBlock);
    // The trailing stretch keeps the blocks at the top when the viewport is taller than the
    // content.
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);
}

void AboutView::setLinkOpener(std::function<void(const QUrl &)> opener)
{
    // The opener is static, so this changes where links go for every AboutView, existing and later
    // ones alike.
    linkOpener() = std::move(opener);
}

void AboutView::openLink(const QString &link)
{
    // In StrictMode a malformed href parses to an invalid URL, which isOpenableLink refuses. An
    // empty opener drops the link as well.
    const QUrl url(link, QUrl::StrictMode);
    if (isOpenableLink(url) && linkOpener())
        linkOpener()(url);
}

namespace {

QDialog *aboutDialog(QWidget *parent)
{
    auto *dialog = new QDialog(parent);
    // The dialog deletes itself once it is closed, so callers must not keep its pointer past that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The 480 by 560 size goes through fittedWindowSize with the dialog's screen, and the result
    // is fixed, so the dialog cannot be resized.
    dialog->setFixedSize(fittedWindowSize(QSize(480, 560), dialog->screen()));
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *view = new AboutView(dialog);
    layout->addWidget(view);
    // Done or Return accepts the dialog, which closes it, and WA_DeleteOnClose then deletes it.
    QObject::connect(view, &AboutView::doneRequested, dialog, &QDialog::accept);
    return dialog;
}

} // namespace

QDialog *createAboutWindow(QWidget *parent)
{
    QDialog *dialog = aboutDialog(parent);
    dialog->setObjectName(QStringLiteral("about"));
    dialog->setWindowTitle(QStringLiteral("About"));
    return dialog;
}

QDialog *createAboutSheet(QWidget *parent)
{
    QDialog *dialog = aboutDialog(parent);
    dialog->setObjectName(QStringLiteral("aboutSheet"));
    dialog->setWindowTitle(QStringLiteral("About %1").arg(appDisplayName()));
    // WindowModal blocks only the parent's window, not the rest of the application.
    dialog->setWindowModality(Qt::WindowModal);
    return dialog;
}

} // namespace vandrel::settings
