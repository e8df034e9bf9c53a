#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace platform {

// A program that reads text on its standard input and speaks it.
struct SpeechEngine {
    QString program;        // looked up on PATH
    QStringList arguments;  // fixed; the text never goes here
};

// Speaks a text with the first engine that works: each is tried in turn
// until one exits 0 within the time limit. The text reaches the engine only
// through its standard input; no shell is involved. Blocks until done.
class Speaker
{
public:
    // The desktop's speech service, then espeak-ng.
    static QList<SpeechEngine> desktopEngines();

    explicit Speaker(QList<SpeechEngine> engines = desktopEngines(),
                     std::chrono::milliseconds limit = std::chrono::seconds(30));

    // None when an engine spoke; otherwise why none did.
    std::optional<QString> speak(const QString &text) const;

private:
    std::optional<QString> speakWith(const SpeechEngine &engine, const QString &program, const QString &text) const;

    QList<SpeechEngine> m_engines;
    std::chrono::milliseconds m_limit;
};

} // namespace platform
