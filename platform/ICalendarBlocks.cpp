/*
 * Cuts .ics text into raw VEVENT and VTIMEZONE blocks with a line scanner, so that later parsing
 * only gets small pieces. splitBlocks walks the physical lines and treats folded continuations as
 * part of the logical line before them. It tracks whether it is inside an event or a zone, and at
 * each matching END it copies the block out, leaving out logical lines longer than
 * ICalendarReader::maxLineLength. Event blocks pass through withShortDateLists, which splits
 * EXDATE and RDATE lines that hold too many values. Zone blocks are kept under the TZID that
 * zoneNameOf finds, the first block for each name.
 */
#include "platform/ICalendarBlocks.h"

#include "platform/ICalendarReader.h"

namespace platform::ical {

namespace {

// The TZID a VTIMEZONE block names, found without parsing it: a file may
// hold thousands of blocks it never uses.
QByteArray zoneNameOf(QByteArrayView block)
{
    for (qsizetype pos = 0; pos < block.size();) {
        qsizetype newline = block.indexOf('\n', pos);
        const qsizetype end = newline < 0 ? block.size() : newline;
        QByteArrayView line = block.sliced(pos, end - pos);
        // The line needs more than "TZID" and its separator; any parameters are skipped by taking
        // what follows the first colon.
        if (line.size() > 5 && qstrnicmp(line.data(), "TZID", 4) == 0 && (line[4] == ':' || line[4] == ';')) {
            const qsizetype colon = line.indexOf(':');
            return line.sliced(colon + 1).trimmed().toByteArray();
        }
        pos = end + 1;
    }
    return QByteArray();
}

bool lineIs(const char *line, qsizetype length, QByteArrayView word)
{
    // Trailing CR and blanks are ignored and case does not matter, so "begin:vevent \r" matches
    // BEGIN:VEVENT.
    while (length > 0 && (line[length - 1] == '\r' || line[length - 1] == ' ' || line[length - 1] == '\t'))
        --length;
    return length == word.size() && qstrnicmp(line, word.data(), size_t(length)) == 0;
}

// libical's parser keeps the first 500 values of a line and drops the rest
// without a word.
constexpr int maxValuesPerLine = 500;

// The position of the colon that ends a content line's name and parameters.
qsizetype valueStart(QByteArrayView line)
{
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        // A colon inside a double-quoted parameter value does not end the parameters.
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ':' && !quoted)
            return i;
    }
    return -1;
}

bool isDateList(QByteArrayView head)
{
    const auto named = [&](QByteArrayView name) {
        // Matches the name alone or the name followed by parameters, so EXDATE;TZID=... counts but
        // EXDATES does not.
        return head.size() >= name.size() && qstrnicmp(head.data(), name.data(), size_t(name.size())) == 0
            && (head.size() == name.size() || head[name.size()] == ';');
    };
    return named("EXDATE") || named("RDATE");
}

// An event's block with every EXDATE and RDATE line of more values than
// libical keeps written as several lines, so that each of its dates counts.
QByteArray withShortDateLists(const QByteArray &block)
{
    // A cheap test: a block with fewer than maxValuesPerLine commas cannot have a line of more
    // than maxValuesPerLine values.
    if (block.count(',') < maxValuesPerLine)
        return block;
    QByteArray unfolded = block;
    // Unfolding puts each property on one physical line, so a date list folded over many lines is
    // counted and split as a whole.
    unfolded.replace("\r\n ", "").replace("\r\n\t", "").replace("\n ", "").replace("\n\t", "");
    QByteArray result;
    result.reserve(unfolded.size() + unfolded.size() / 8);
    const QByteArrayView text(unfolded);
    for (qsizetype pos = 0; pos < text.size();) {
        const qsizetype newline = text.indexOf('\n', pos);
        const qsizetype next = newline < 0 ? text.size() : newline + 1;
        QByteArrayView line = text.sliced(pos, next - pos);
        pos = next;
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        const qsizetype colon = valueStart(line);
        // Lines that are not date lists, or that hold at most maxValuesPerLine values (499
        // commas), pass through with CRLF endings. Blank lines are dropped.
        if (colon < 0 || !isDateList(line.first(colon)) || line.count(',') < maxValuesPerLine) {
            if (!line.isEmpty())
                result.append(line).append("\r\n");
            continue;
        }
        // Every maxValuesPerLine-th comma starts a line of its own.
        qsizetype from = colon + 1;
        // Each pass moves past maxValuesPerLine commas, so 1200 values become lines of 500, 500
        // and 200 values, each repeating the name and parameters up to the colon. `to` lies one
        // past a comma, or at size + 1 at the end, so to - 1 - from covers the values without the
        // trailing comma.
        while (from <= line.size()) {
            qsizetype to = from;
            for (int values = 0; values < maxValuesPerLine && to <= line.size(); ++values) {
                const qsizetype comma = line.indexOf(',', to);
                to = comma < 0 ? line.size() + 1 : comma + 1;
            }
            result.append(line.first(colon + 1)).append(line.sliced(from, to - 1 - from)).append("\r\n");
            from = to;
        }
    }
    return result;
}

} // namespace

Blocks splitBlocks(const QByteArray &text)
{
    enum class In { Nothing, Event, Zone } in = In::Nothing;
    Blocks blocks;
    qsizetype blockStart = 0;
    QList<std::pair<qsizetype, qsizetype>> cuts; // over-long lines of the current block
    // Start of the current logical line, or -1 when none has begun inside a block.
    qsizetype logicalStart = -1;
    auto closeLogical = [&](qsizetype end) {
        // Only lines inside a block are measured, and a line's span includes its folded
        // continuations and line endings.
        if (in != In::Nothing && logicalStart >= 0 && end - logicalStart > ICalendarReader::maxLineLength) {
            cuts.append({logicalStart, end});
            blocks.longLines = true;
        }
    };
    // Copies the text from blockStart to end, leaving out each recorded long line, then goes back
    // to scanning between blocks.
    auto finishBlock = [&](qsizetype end) {
        QByteArray block;
        if (cuts.isEmpty()) {
            block = text.mid(blockStart, end - blockStart);
        } else {
            qsizetype from = blockStart;
            for (const auto &[cutStart, cutEnd] : std::as_const(cuts)) {
                block += QByteArrayView(text).sliced(from, cutStart - from);
                from = cutEnd;
            }
            block += QByteArrayView(text).sliced(from, end - from);
        }
        if (in == In::Event) {
            blocks.events.append(withShortDateLists(block));
        } else {
            const QByteArray name = zoneNameOf(block);
            // A later VTIMEZONE with a TZID already seen, or one with no TZID, is dropped.
            if (!name.isEmpty() && !blocks.zones.contains(name))
                blocks.zones.insert(name, block);
        }
        cuts.clear();
        in = In::Nothing;
        logicalStart = -1;
    };

    const char *data = text.constData();
    const qsizetype size = text.size();
    for (qsizetype pos = 0; pos < size;) {
        qsizetype newline = text.indexOf('\n', pos);
        const qsizetype next = newline < 0 ? size : newline + 1;
        const qsizetype length = (newline < 0 ? size : newline) - pos;
        const char first = data[pos];
        // A continuation line neither starts a logical line nor can be a BEGIN or END.
        if (first == ' ' || first == '\t') {
            pos = next; // a folded line continues the logical line
            continue;
        }
        // The previous logical line is closed here, before logicalStart moves, so that its full
        // length can be measured.
        closeLogical(pos);
        logicalStart = pos;
        // First-byte filter, so that only lines that may be BEGIN or END are compared.
        if (first == 'B' || first == 'b' || first == 'E' || first == 'e') {
            const char *line = data + pos;
            // BEGINs nested inside a block, such as a VALARM in an event, are not tracked; only
            // the matching END closes the block.
            if (in == In::Nothing) {
                if (lineIs(line, length, "BEGIN:VEVENT")) {
                    in = In::Event;
                    blockStart = pos;
                    blocks.isCalendar = true;
                } else if (lineIs(line, length, "BEGIN:VTIMEZONE")) {
                    in = In::Zone;
                    blockStart = pos;
                } else if (lineIs(line, length, "BEGIN:VCALENDAR")) {
                    // A VCALENDAR header marks the text as a calendar even when it holds no event.
                    blocks.isCalendar = true;
                }
            } else if ((in == In::Event && lineIs(line, length, "END:VEVENT"))
                       || (in == In::Zone && lineIs(line, length, "END:VTIMEZONE"))) {
                // Passing next puts the END line and its newline into the block.
                finishBlock(next);
            }
        }
        pos = next;
    }
    closeLogical(size);
    // A block still open at the end of the text is not kept; it is only flagged.
    if (in != In::Nothing)
        blocks.unfinished = true;
    return blocks;
}

} // namespace platform::ical
