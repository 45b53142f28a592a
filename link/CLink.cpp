/*
 * Carries raw bytes between the protocol and the panel over a serial port, a modem call or a
 * socket, with type_ choosing the branch in each step. Settings are stored first, connect() checks
 * them and opens the transport, then send and receive calls move bytes until disconnect().
 * Failures come back as false or -1, mostly with a text in lastError_. A cancel is remembered in
 * aborted_, which the progress and abort checks share, and every wait goes through clock(), so a
 * test can replace time.
 */
#include "link/CLink.h"

#include "link/CLog.h"
#include "link/Frame.h"
#include "link/OperationProgress.h"
#include "link/SocketClient.h"
#include "platform/IByteStream.h"
#include "platform/SystemClock.h"

#include <algorithm>
#include <cstring>

namespace {

// Waits of the protocol by connection type (index = type): reply, ACK,
// slice of each wait.
struct Timing {
    int reply;
    int ack;
    int pollStep;
};
// The rows are found by the type's number alone, so they must stay in the order of ConnectionType.
// A new type needs a row here and a new upper bound in timingOf().
const Timing timings[] = {
    {0, 0, 20},       // None
    {2000, 500, 10},  // Local
    {2000, 500, 2},   // Modem
    {5000, 3500, 20}, // CSD
    {4000, 2000, 20}, // TCPIP
    {4000, 2000, 20}, // GPRS
    {4000, 2000, 20}, // CRALINK
};
// Serves types outside the table, such as the -1 that a refused setType() leaves behind.
const Timing noTiming = {0, 0, 20};

const Timing& timingOf(int type)
{
    if (type < 0 || type > ConnectionType::CRALINK)
        return noTiming;
    return timings[type];
}

const char* const OverrunText = "Too much data on the line: the host and port may not be a panel's";

} // namespace

CLink::CLink()
{
    // The built-in modem strings are loaded here, so the dialogue works even when no settings are
    // ever given.
    port_.init();
    loadModemStrings();
}

CLink::~CLink()
{
    if (connected_)
        disconnect();
}

bool CLink::setType(int type)
{
    if (type < ConnectionType::Local || type > ConnectionType::CRALINK) {
        type_ = -1;
        return false;
    }
    type_ = type;
    return true;
}

bool CLink::setBaudRate(int baudRate)
{
    static const int accepted[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
    if (std::find(std::begin(accepted), std::end(accepted), baudRate) == std::end(accepted))
        return false;
    baudRate_ = baudRate;
    return true;
}

bool CLink::setDataBits(unsigned dataBits)
{
    // The parameter is unsigned, so a negative number passed in arrives as a very large one and is
    // refused by the upper bound.
    if (dataBits < 1 || dataBits > 8)
        return false;
    dataBits_ = static_cast<int>(dataBits);
    return true;
}

bool CLink::setStopBits(unsigned stopBits)
{
    if (stopBits > 8)
        return false;
    stopBits_ = static_cast<int>(stopBits);
    return true;
}

bool CLink::setParity(int parity)
{
    parity_ = parity;
    return true;
}

bool CLink::setComPort(int port)
{
    if (port < 0)
        return false;
    comPort_ = port;
    return true;
}

bool CLink::setCallback(int callback)
{
    callback_ = static_cast<unsigned char>(callback);
    return true;
}

bool CLink::setSpecialCall(int specialCall)
{
    specialCall_ = static_cast<unsigned char>(specialCall);
    return true;
}

bool CLink::setHost(const std::string& host)
{
    host_ = host;
    return true;
}

bool CLink::setPhoneNumber(const std::string& number)
{
    phoneNumber_ = number;
    return true;
}

bool CLink::setTcpPort(int port)
{
    tcpPort_ = port;
    return true;
}

int CLink::getReplyTimeout() const
{
    return timingOf(type_).reply;
}

int CLink::getAckTimeout() const
{
    return timingOf(type_).ack;
}

int CLink::getPollStep() const
{
    return timingOf(type_).pollStep;
}

void CLink::setProgress(IProgress* progress, int* counter)
{
    progress_ = progress;
    progressCounter_ = counter;
    // A new dialog is a new operation: an earlier Cancel does not carry over.
    aborted_ = false;
}

void CLink::setClock(IClock* clock)
{
    clock_ = clock;
}

IClock& CLink::clock() const
{
    return clock_ ? *clock_ : SystemClock::instance();
}

void CLink::setTestStream(IByteStream* stream)
{
    testStream_ = stream;
    // The port gets the stream too: serial types reach it through port_, TCP types through
    // testStream_.
    port_.setTestStream(stream);
}

void CLink::sleep(int milliseconds)
{
    clock().sleep(milliseconds);
}

bool CLink::isSerialType() const
{
    return type_ == ConnectionType::Local || type_ == ConnectionType::Modem || type_ == ConnectionType::CSD;
}

bool CLink::isTcpType() const
{
    return type_ == ConnectionType::TCPIP || type_ == ConnectionType::GPRS || type_ == ConnectionType::CRALINK;
}

bool CLink::checkSettings()
{
    if (log_) {
        // Trailing newline kept: the log shows an empty line after the settings.
        log_->writeLine("Baud: " + std::to_string(baudRate_) + ", Port com: " + std::to_string(comPort_) +
                        ", bits data: " + std::to_string(dataBits_) + ", bits stop: " +
                        std::to_string(stopBits_) + " paritat: " + std::to_string(parity_) + " IP: " + host_ +
                        " port: " + std::to_string(tcpPort_) + "\n");
    }
    // -1 marks a line setting that was never given. The TCP types do not need the line, only a
    // host and a port other than zero.
    bool lineSet = baudRate_ != -1 && comPort_ != -1 && dataBits_ != -1 && stopBits_ != -1 && parity_ != -1;
    switch (type_) {
    case ConnectionType::Local:
        return lineSet;
    case ConnectionType::Modem:
    case ConnectionType::CSD:
        return lineSet && !phoneNumber_.empty();
    case ConnectionType::TCPIP:
    case ConnectionType::GPRS:
    case ConnectionType::CRALINK:
        return !host_.empty() && tcpPort_ != 0;
    default:
        return false;
    }
}

bool CLink::connect()
{
    // The settings are checked before the open connection is looked at, so even a connected link
    // answers false once its settings no longer pass.
    if (!checkSettings())
        return false;
    if (connected_)
        return true;
    // Why an earlier connection ended is no reason for this one to end (the
    // callback connections start the same way).
    overrun_ = false;
    bool result = false;
    if (type_ == ConnectionType::Local) {
        result = port_.open(comPort_, baudRate_, dataBits_, stopBits_, parity_);
        if (!result)
            lastError_ = "Can not open local port";
    } else if (type_ == ConnectionType::Modem || type_ == ConnectionType::CSD) {
        result = dialModem();
    } else if (isTcpType()) {
        result = connectTcp();
    }
    connected_ = result ? 1 : 0;
    return result;
}

bool CLink::connectTcp()
{
    tcpLeftover_.clear();
    if (!testStream_) {
        try {
            // A failed connection is reported by the constructor throwing a std::string, whose
            // text becomes the last error.
            client_ = std::make_unique<SocketClient>(host_, tcpPort_);
        } catch (const std::string& text) {
            client_.reset();
            lastError_ = text;
            return false;
        }
    }
    // The settle time passes with a test stream as well, on whatever clock is set.
    sleep(TcpSettleTime);
    return true;
}

// type_ decides what gets closed, so it must still be the type the connection was opened with.
bool CLink::disconnect()
{
    if (!connected_)
        return true;
    bool result = false;
    if (type_ == ConnectionType::Local) {
        result = port_.close();
        if (!result)
            lastError_ = "Can not close port";
    } else if (type_ == ConnectionType::Modem || type_ == ConnectionType::CSD) {
        result = hangUp();
    } else if (isTcpType()) {
        if (client_)
            client_->close();
        client_.reset();
        // Bytes of this connection must not reach the next one.
        tcpLeftover_.clear();
        result = true;
    }
    // Cleared even when closing failed, so a second call answers true at once and the destructor
    // does not try again.
    connected_ = 0;
    return result;
}

// Counts data bits, stop bits and one start bit for each byte, in thousandths of a bit so that the
// division gives milliseconds. One extra byte and one extra millisecond keep the result from
// falling short. At 9600 baud with 8 data bits and 1 stop bit, 10 bytes give 10000 * 11 / 9600 + 1
// = 12 ms. Without a baud rate the answer is 1.
int CLink::transmitTime(int count) const
{
    if (baudRate_ <= 0)
        return 1;
    long long bitsPerByte = static_cast<long long>(dataBits_ + stopBits_) * 1000 + 1000;
    return static_cast<int>(bitsPerByte * (count + 1) / baudRate_ + 1);
}

bool CLink::writeSerial(const unsigned char* data, int count)
{
    bool written = port_.write(data, count) == count;
    if (!written)
        lastError_ = "Error sending data at serial port";
    // Waits until the bytes have had time to leave the line. Over a modem RTS is lowered right
    // after this, which would otherwise happen during the transmission.
    sleep(transmitTime(count));
    return written;
}

int CLink::pauseBefore(const unsigned char* data, int count) const
{
    // An ACK or NAK has five bytes and its fourth is a CRC byte; only a
    // longer frame carries a command byte there.
    if (data && count > Frame::AckLength && data[Frame::CommandIndex] == ReadCommand)
        return ReadRequestPause;
    return 0;
}

bool CLink::send(const unsigned char* data, int count)
{
    if (!data || count <= 0)
        return false;
    if (const int pause = pauseBefore(data, count))
        sleep(pause);
    return sendWithoutPause(data, count);
}

bool CLink::sendWithoutPause(const unsigned char* data, int count)
{
    if (!data || count <= 0)
        return false;
    if (type_ == ConnectionType::Local)
        return writeSerial(data, count);
    if (type_ == ConnectionType::Modem || type_ == ConnectionType::CSD) {
        port_.setRts(1, type_);
        // RTS goes up before the bytes and needs a moment to settle. It is lowered again whether
        // or not the write succeeded.
        sleep(ModemRtsSettle);
        bool written = writeSerial(data, count);
        port_.setRts(0, type_);
        return written;
    }
    if (isTcpType()) {
        if (testStream_) {
            testStream_->write(data, count);
            return true;
        }
        if (!client_)
            return false;
        // The length is passed explicitly because a frame may hold zero bytes. True means that the
        // bytes were handed to the socket, not that they reached the panel.
        client_->sendText(std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(count)));
        return true;
    }
    return false;
}

int CLink::receive(unsigned char* buffer, int max)
{
    if (isSerialType())
        return port_.read(buffer, max);
    if (isTcpType())
        return receiveTcp(buffer, max);
    return -1;
}

// Hands over held bytes first and then whatever the socket has, so the order of arrival is kept.
// What does not fit into buffer waits in tcpLeftover_ for the next call.
int CLink::receiveTcp(unsigned char* buffer, int max)
{
    if (max <= 0)
        return 0;
    int placed = 0;
    if (!tcpLeftover_.empty()) {
        int held = static_cast<int>(tcpLeftover_.size());
        int taken = std::min(held, max);
        std::memcpy(buffer, tcpLeftover_.data(), static_cast<size_t>(taken));
        tcpLeftover_.erase(0, static_cast<size_t>(taken));
        // With 30 bytes held and max 10, ten go out and twenty stay, without touching the socket.
        // With exactly 10 held, the socket is still polled and all it brings is held.
        if (held > max)
            return max;
        placed = taken;
    }

    std::string incoming;
    int received;
    if (testStream_) {
        // The test stream reads straight into the free part of the buffer, so it never leaves
        // anything over.
        received = testStream_->read(buffer + placed, max - placed);
        if (received > 0)
            return placed + received;
    } else if (client_) {
        // One more byte than may be kept tells a line that brings too much.
        received = client_->poll(incoming, max - placed + TcpHoldLimit + 1);
        // With max 100 and nothing placed, 16485 bytes are asked for and 16484 are still accepted:
        // 100 fill the buffer and 16384 are held. One more ends the connection, and bytes already
        // placed by this call are not reported.
        if (received > max - placed + TcpHoldLimit) {
            tcpLeftover_.clear();
            overrun_ = true;
            lastError_ = OverrunText;
            return -1;
        }
    } else {
        received = -1;
    }
    if (received < 0) {
        // Bytes that came before the loss go up first; the loss shows at the
        // next receive.
        if (placed > 0)
            return placed;
        lastError_ = "Error in connection socket";
        return -1;
    }
    if (received == 0)
        return placed;
    int fit = std::min(max - placed, received);
    std::memcpy(buffer + placed, incoming.data(), static_cast<size_t>(fit));
    tcpLeftover_.assign(incoming, static_cast<size_t>(fit), std::string::npos);
    return placed + fit;
}

bool CLink::stepProgress(const std::string& text)
{
    // The counter moves before the cancel check, because that check receives the same counter.
    if (progress_ && progressCounter_)
        ++*progressCounter_;
    // Once aborted_ is set, the dialog is not asked again. It stays set until setProgress() or a
    // new modem sequence clears it.
    if (aborted_ || OperationProgress::cancelled(progress_, progressCounter_, pump_, text)) {
        aborted_ = true;
        lastError_ = OperationProgress::AbortedText;
        return false;
    }
    return true;
}

bool CLink::checkAbort()
{
    // Once cancelled, every later check of the sequence sees it too.
    if (aborted_ || OperationProgress::cancelled(progress_, progressCounter_, pump_, std::string())) {
        aborted_ = true;
        lastError_ = OperationProgress::AbortedText;
        return true;
    }
    return false;
}

void CLink::log(char marker, const std::string& text)
{
    if (!log_)
        return;
    log_->writeChar(marker);
    log_->writeLine(text);
}
