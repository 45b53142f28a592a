#pragma once
// The vocabulary of the panel protocol: frame start bytes, station
// addresses, command codes and their sub-codes. Every value that goes on the
// wire is named here once.

namespace FrameStart {
constexpr unsigned char Fresh = 0x16;   // first transmission of a data frame
constexpr unsigned char Repeat = 0x02;  // every repeat of the same data frame
constexpr unsigned char Ack = 0x06;
constexpr unsigned char Nak = 0x15;
}

namespace StationAddress {
constexpr unsigned char Broadcast = 0x40;
// Bit 7 of the destination byte carries the sequence bit, bit 7 of the
// source byte the source flag; the address itself is bits 0-6.
constexpr unsigned char SequenceBit = 0x80;
constexpr unsigned char SourceFlag = 0x80;
constexpr unsigned char Mask = 0x7F;
// Our own address on each kind of connection.
constexpr unsigned char OwnLocal = 0x31;
constexpr unsigned char OwnModem = 0x10;
constexpr unsigned char OwnDataCall = 0x13;  // CSD, TCP/IP and GPRS
constexpr unsigned char OwnCraLink = 0x31;
}

// Frame byte 3. Its high nibble is the number of parameter bytes, except
// FlashData whose 0xF0 stands for 18.
namespace CommandCode {
constexpr unsigned char Ping = 0x01;
constexpr unsigned char Control = 0x10;
constexpr unsigned char ResolveAddress = 0x23;
constexpr unsigned char AddressReply = 0x24;
constexpr unsigned char EraseFlashAddress = 0x25;
constexpr unsigned char EraseFlashPage = 0x26;
constexpr unsigned char PhoneTest = 0x40;
constexpr unsigned char Login = 0x41;
constexpr unsigned char ReadFlash = 0x44;
constexpr unsigned char Read = 0x51;
constexpr unsigned char RemoteCommand = 0x5B;
constexpr unsigned char LoginReply = 0x70;
constexpr unsigned char StateReply = 0xA1;
constexpr unsigned char DataEeprom = 0xB0;
constexpr unsigned char DataRam = 0xB1;
constexpr unsigned char FlashData = 0xF0;
// Fills the unused places of the awaited codes; matches only a frame whose
// command byte is 0xFF.
constexpr unsigned char None = 0xFF;
}

// Sub-code of Control.
namespace ControlCode {
constexpr unsigned char DeepFactoryReset = 0x05;
constexpr unsigned char EndSession = 0x08;
constexpr unsigned char Apply = 0x09;
constexpr unsigned char SetClock = 0x12;
constexpr unsigned char StoreFactoryDefaults = 0x1C;
constexpr unsigned char RecoverFactoryDefaults = 0x1D;
}

// Sub-code of RemoteCommand.
namespace RemoteCode {
constexpr unsigned char ZoneBypass = 0x00;
constexpr unsigned char Arm = 0x02;
constexpr unsigned char Disarm = 0x03;
constexpr unsigned char OutputEnable = 0x04;
constexpr unsigned char OutputDisable = 0x05;
constexpr unsigned char RelayEnable = 0x0C;
constexpr unsigned char RelayDisable = 0x0D;
constexpr unsigned char StateRequest = 0xFF;
// On the local bus arm, disarm and bypass carry this bit.
constexpr unsigned char LocalBus = 0x80;
// Zone group of a bypass: zones 1-8 or 9-16.
constexpr unsigned char ZonesLow = 0x3F;
constexpr unsigned char ZonesHigh = 0x7F;
}

// Memory selector in the first parameter byte of a Read.
namespace ReadMemory {
constexpr unsigned char Ram = 0xC0;
constexpr unsigned char Eeprom = 0x40;
}

// RAM addresses of the live values a panel keeps, read with Read and the
// clock also written with DataRam.
namespace RamAddress {
constexpr int EventPointer = 0x0002;
constexpr int EventPointerOffset = 19;
constexpr int EventPointerCount = 3;
constexpr int DateTime = 0x0003;
constexpr int DateTimeCount = 6;     // the clock block, six bytes
constexpr int Outputs = 0x0006;
constexpr int Analog = 0x0010;
constexpr int Wireless = 0x0016;
constexpr int Relays = 0x0032;
}
