#pragma once
// The transport under the panel protocol. It keeps the connection type and
// the parameters of every transport, checks that the type has what it
// needs, opens and closes the serial port, the modem call or the TCP
// connection of that type, and moves raw bytes: a frame goes out whole, a
// receive hands over whatever has arrived without waiting. It also holds the
// waits by connection type that the protocol uses, the modem dialogue and a
// last-error text.

#include "link/CPortCom.h"

#include <functional>
#include <memory>
#include <string>

class CLog;
class IByteStream;
class IClock;
class IEventPump;
class IProgress;
class SocketClient;

// Connection types as installations store them.
namespace ConnectionType {
enum : int { None = 0, Local = 1, Modem = 2, CSD = 3, TCPIP = 4, GPRS = 5, CRALINK = 6 };
}

class CLink {
public:
    // The configurable modem strings, in the order of their settings keys.
    enum ModemString {
        ModemInit, ModemDialPrefix, ModemHangUpString, ModemReset, ModemAnswer, ModemMissedCall,
        ModemEscape, ModemHangUp,
        ModemOk, ModemRing, ModemConnect, ModemBusy, ModemNoDialTone, ModemNoCarrier,
        ModemStringCount
    };

    // A frame with this command byte is a read request; the panel needs a
    // pause before it.
    static constexpr unsigned char ReadCommand = 0x51;
    // Bytes of a TCP line kept for the receives to come. A panel's largest
    // answer (a flash read of 255 blocks) is some 6 KB; more waiting than
    // this is no panel, and the connection is given up.
    static constexpr int TcpHoldLimit = 16384;
    static constexpr int ReadRequestPause = 100;
    static constexpr int TcpSettleTime = 500;
    static constexpr int ModemRtsSettle = 35;

    CLink();
    ~CLink();
    CLink(const CLink&) = delete;
    CLink& operator=(const CLink&) = delete;

    // Settings. A refused value leaves the field unchanged, except a refused
    // type, which becomes -1.
    bool setType(int type);
    bool setBaudRate(int baudRate);
    bool setDataBits(unsigned dataBits);
    bool setStopBits(unsigned stopBits);
    bool setParity(int parity);
    bool setComPort(int port);
    bool setCallback(int callback);
    bool setSpecialCall(int specialCall);
    bool setHost(const std::string& host);
    bool setPhoneNumber(const std::string& number);
    bool setTcpPort(int port);

    int getType() const { return type_; }
    int getCallback() const { return callback_; }
    int getSpecialCall() const { return specialCall_; }
    int getBaudRate() const { return baudRate_; }
    int getDataBits() const { return dataBits_; }
    int getStopBits() const { return stopBits_; }
    int getParity() const { return parity_; }
    int getComPort() const { return comPort_; }
    int getTcpPort() const { return tcpPort_; }
    const std::string& getHost() const { return host_; }
    const std::string& getPhoneNumber() const { return phoneNumber_; }
    const std::string& getLastError() const { return lastError_; }
    bool isConnected() const { return connected_ != 0; }

    // Waits of the protocol by connection type, in ms.
    int getReplyTimeout() const;
    int getAckTimeout() const;
    int getPollStep() const;

    bool checkSettings();
    bool connect();
    bool disconnect();
    // The frame after the pause the panel needs before it.
    bool send(const unsigned char* data, int count);
    // The pause, in ms, the panel needs before this frame: a read request
    // follows the line's last frame only after ReadRequestPause.
    int pauseBefore(const unsigned char* data, int count) const;
    // The frame at once: for the protocol, which takes the pause itself so
    // that it reads the line after it, right before the frame goes out.
    bool sendWithoutPause(const unsigned char* data, int count);
    // Bytes placed in buffer (at most max), 0 when nothing has arrived, -1
    // when the connection is lost or the type has no transport.
    int receive(unsigned char* buffer, int max);
    // Bytes received from the socket and not yet handed over.
    int getHeldBytes() const { return static_cast<int>(tcpLeftover_.size()); }
    // The link itself gave the connection up: more came than it may hold.
    bool isOverrun() const { return overrun_; }

    // One progress step with a text; false once the user has cancelled.
    bool stepProgress(const std::string& text);
    // True when the user has cancelled.
    bool checkAbort();
    // Time in ms that count bytes take on the line at the current settings.
    int transmitTime(int count) const;

    // Modem dialogue.
    void loadModemStrings();
    // Each configurable string from the settings' map of the current
    // connection type; one absent or empty there keeps its built-in value.
    template <class Settings>
    void loadModemStrings(Settings* settings)
    {
        if (!settings) {
            loadModemStrings();
            return;
        }
        loadModemStrings([settings](const std::string& key) -> std::string {
            return settings->getConnectionValue(key);
        });
    }
    void loadModemStrings(const std::function<std::string(const std::string& key)>& value);
    const std::string& getModemString(ModemString which) const { return modemStrings_[which]; }
    const std::string& getLastModemResponse() const { return lastModemResponse_; }

    bool waitModemResponse(const std::string& expected, const std::string& alternative);
    bool sendAtCommand(const std::string& command, bool wait);
    void drainModem();
    bool hangUp();
    bool dialModem();
    bool answerCall();
    bool requestMissedCall();
    bool requestCallback();
    bool waitCallback();

    // Borrowed collaborators, never freed here.
    void setLog(CLog* log) { log_ = log; }
    CLog* getLog() const { return log_; }
    void setEventPump(IEventPump* pump) { pump_ = pump; }
    // The progress dialog of the running operation and its step counter; both
    // null when no dialog is open.
    void setProgress(IProgress* progress, int* counter);
    // The real clock unless a test gives its virtual one.
    void setClock(IClock* clock);
    IClock& clock() const;
    // Tests: while set, every connection type runs over this stream instead
    // of a device or a socket.
    void setTestStream(IByteStream* stream);
    CPortCom& portCom() { return port_; }

private:
    void sleep(int milliseconds);
    bool isSerialType() const;
    bool isTcpType() const;
    bool connectTcp();
    int receiveTcp(unsigned char* buffer, int max);
    bool writeSerial(const unsigned char* data, int count);
    void log(char marker, const std::string& text);

    // Modem dialogue steps.
    bool openModemPort();
    // The opening of every modem sequence: a fresh Cancel state, the port
    // opened and the first step shown; false (with the text) otherwise.
    bool beginModemSequence();
    bool modemFailure();
    bool abortBeforeCall();
    bool abortAfterCall();
    bool escapeAndHangUp();
    bool riseAfterConnect();
    // From the modem reset to the dial command written; false once the
    // sequence has ended (port closed, last error set).
    bool resetAndDial(bool waitForReset, const std::string& dialCommand);
    // One attempt of a wait for the modem's reply: a second's pause, the
    // abort check, then the reply wait, which reads past every other answer.
    enum class Attempt { Answered, NotYet, Cancelled };
    Attempt attemptReply(const std::string& reply);
    // The failure the last modem response reports (busy, no carrier, no
    // dial tone), its text made the last error; ModemStringCount for none.
    ModemString callFailure();

    int type_ = ConnectionType::None;
    int baudRate_ = -1;
    int dataBits_ = -1;
    int stopBits_ = -1;
    int parity_ = -1;
    int comPort_ = -1;
    unsigned char connected_ = 0;
    CPortCom port_;
    unsigned char callback_ = 0;
    unsigned char specialCall_ = 0;
    std::string phoneNumber_;
    std::unique_ptr<SocketClient> client_;
    std::string host_;
    int tcpPort_ = 0;
    std::string modemStrings_[ModemStringCount];
    std::string lastModemResponse_;
    std::string echoOff_;
    std::string verbose_;
    std::string lastError_;
    std::string tcpLeftover_;
    IProgress* progress_ = nullptr;
    IEventPump* pump_ = nullptr;
    int* progressCounter_ = nullptr;
    CLog* log_ = nullptr;
    IClock* clock_ = nullptr;
    IByteStream* testStream_ = nullptr;
    // A Cancel seen by a step or an abort check of the running sequence.
    bool aborted_ = false;
    bool overrun_ = false;
};
