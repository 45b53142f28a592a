#include "link/CLog.h"

#include "model/Helpers.h"
#include "platform/ILogSink.h"
#include "platform/SystemClock.h"

#include <algorithm>
#include <cstdio>

void CLog::setClock(IClock* clock)
{
    clock_ = clock;
}

std::string CLog::timestamp() const
{
    IClock& clock = clock_ ? *clock_ : SystemClock::instance();
    std::tm now = clock.localTime();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "[%02d:%02d:%02d] ", now.tm_hour, now.tm_min, now.tm_sec);
    return stamp;
}

void CLog::writeTimestamp()
{
    if (textCtrl_)
        textCtrl_->append(timestamp());
}

void CLog::beginWrite(std::string& text)
{
    // The stamp goes into the pane with the first piece of the line, on a
    // line of its own.
    if (lineStart_ && textCtrl_)
        text = (noteOpen_ ? "\n" : "") + timestamp();
}

void CLog::finishWrite(const std::string& text)
{
    if (!textCtrl_)
        return;
    if (!text.empty())
        noteOpen_ = false;
    // Of a write longer than the pane only its end would stay: the rest is
    // never handed to the pane, which takes each character at a cost.
    if (text.size() > MaxLength)
        textCtrl_->append(text.substr(text.size() - MaxLength));
    else
        textCtrl_->append(text);
    const size_t length = textCtrl_->length();
    if (length > MaxLength)
        textCtrl_->removeFront(std::max(TrimLength, length - MaxLength));
}

void CLog::writeChar(char c)
{
    std::string text;
    beginWrite(text);
    text += c;
    lineStart_ = false;
    finishWrite(text);
}

void CLog::writeHex(const unsigned char* data, int count)
{
    std::string text;
    beginWrite(text);
    if (data && count > 0) {
        text.reserve(text.size() + static_cast<size_t>(count) * 4);
        for (int i = 0; i < count; ++i) {
            if (i > 0)
                text += ", ";
            text += hexDigit(data[i] >> 4);
            text += hexDigit(data[i] & 0x0F);
        }
    }
    text += '\n';
    lineStart_ = true;
    finishWrite(text);
}

void CLog::writeLine(const std::string& text)
{
    std::string line;
    beginWrite(line);
    line += text;
    line += '\n';
    lineStart_ = true;
    finishWrite(line);
}

void CLog::writeText(const std::string& text)
{
    if (text.empty())
        return;
    // A note that follows an open note starts a line of its own, unless it
    // brings its own line break; within a traffic line it goes on as it is.
    const bool breakFirst = noteOpen_ && lineStart_ && text.front() != '\n';
    finishWrite(breakFirst ? "\n" + text : text);
    noteOpen_ = lineStart_ && text.back() != '\n';
}
