#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/bytes.h"

namespace lanthorn {

// A COM port, numbered 1 to 64. Calls that fail throw std::runtime_error.
class SerialPort {
 public:
  virtual ~SerialPort() = default;
  virtual void setPortNumber(int number) = 0;
  virtual int portNumber() const = 0;
  // Line parameters as "19200,N,8,1".
  virtual void setLineSettings(const std::string& settings) = 0;
  virtual void setReceiveBufferSize(int bytes) = 0;
  virtual void setReceiveThreshold(int bytes) = 0;
  virtual void setSendThreshold(int bytes) = 0;
  virtual void setDtr(bool on) = 0;
  virtual void setRts(bool on) = 0;
  virtual void open() = 0;
  virtual bool isOpen() const = 0;
  virtual void close() = 0;
  virtual Bytes read(int max_bytes) = 0;
  virtual void write(const Bytes& data) = 0;
  // Called when at least the receive threshold of bytes is waiting.
  virtual void setReceiveHandler(std::function<void()> handler) = 0;
};

class SerialPortFactory {
 public:
  virtual ~SerialPortFactory() = default;
  virtual std::unique_ptr<SerialPort> createSerialPort() = 0;
};

}  // namespace lanthorn
