#pragma once
// The communications trace: every frame sent to or received from the panel,
// every modem command and answer, the link settings of a connection and a
// few controller messages, one line each behind a time stamp, written into
// the log pane of the main window. The pane is kept below 64000 characters,
// whatever writes into it.

#include <string>

class IClock;
class ILogSink;

class CLog {
public:
    // When the pane grows past MaxLength characters its first TrimLength go,
    // or as many more as bring it back to MaxLength after a long write.
    static constexpr size_t MaxLength = 64000;
    static constexpr size_t TrimLength = 2000;

    CLog() = default;
    CLog(const CLog&) = delete;
    CLog& operator=(const CLog&) = delete;

    // The pane written into, lent by the window; nothing is written without one.
    void setTextCtrl(ILogSink* pane) { textCtrl_ = pane; }
    ILogSink* getTextCtrl() const { return textCtrl_; }
    // The real clock unless a test gives its own.
    void setClock(IClock* clock);

    // "[hh:mm:ss] " in local time.
    void writeTimestamp();
    // Starts or continues a line: a traffic marker ('>', '<', 'c', '?').
    void writeChar(char c);
    // Bytes as upper-case hex pairs separated by ", ", ending the line.
    void writeHex(const unsigned char* data, int count);
    void writeLine(const std::string& text);
    // Text as it stands, no time stamp: the controller's own notes and the
    // installation reader's trace. A note may leave its last line open
    // ("\ngrup: Zones"); whatever comes next begins a line of its own. Only
    // what the pane can keep of it goes into the pane.
    void writeText(const std::string& text);

private:
    std::string timestamp() const;
    void beginWrite(std::string& text);
    void finishWrite(const std::string& text);

    bool lineStart_ = true;
    // A note written as it stands left the pane's last line without its
    // line break: the next line written breaks it first.
    bool noteOpen_ = false;
    ILogSink* textCtrl_ = nullptr;
    IClock* clock_ = nullptr;
};
