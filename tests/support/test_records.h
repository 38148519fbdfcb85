#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/bytes.h"

namespace lanthorn::testing {

// A module's record laid out byte by byte, independently of the program's codec, so tests
// can check the codec against it.
struct TestRecord {
  std::array<std::uint8_t, 6> mac{0x02, 0x00, 0x00, 0x00, 0x00, 0x01};
  std::uint8_t op_mode = 1;
  std::array<std::uint8_t, 4> local_ip{10, 77, 0, 20};
  std::array<std::uint8_t, 4> subnet{255, 255, 255, 0};
  std::array<std::uint8_t, 4> gateway{10, 77, 0, 1};
  std::uint16_t local_port = 10003;
  std::array<std::uint8_t, 4> server_ip{10, 77, 0, 4};
  std::uint16_t server_port = 8083;
  std::uint8_t baud_code = 0xFA;
  std::uint8_t data_bits = 8;
  std::uint8_t parity = 0;
  std::uint8_t stop_bits = 1;
  std::uint8_t flow = 0;
  std::uint8_t packing_char = 0x0D;
  std::uint16_t packing_size = 64;
  std::uint16_t packing_time = 100;
  std::uint16_t idle_time = 5;
  std::uint8_t debug_off = 1;
  std::array<std::uint8_t, 2> version{1, 5};
  std::uint8_t dhcp = 0;
  std::uint8_t udp_mode = 0;
  std::uint8_t connected = 1;
  std::uint8_t dns = 0;
  std::array<std::uint8_t, 4> dns_server{0, 0, 0, 0};
  std::string domain;
  std::uint8_t save_marker = 0;
  std::array<std::uint8_t, 3> trailer{0, 0, 0};

  // All 86 bytes.
  Bytes bytes() const {
    Bytes b;
    auto put = [&b](auto first, auto last) { b.insert(b.end(), first, last); };
    auto put16 = [&b](std::uint16_t v) {
      b.push_back(static_cast<std::uint8_t>(v >> 8));
      b.push_back(static_cast<std::uint8_t>(v & 0xFF));
    };
    put(mac.begin(), mac.end());
    b.push_back(op_mode);
    put(local_ip.begin(), local_ip.end());
    put(subnet.begin(), subnet.end());
    put(gateway.begin(), gateway.end());
    put16(local_port);
    put(server_ip.begin(), server_ip.end());
    put16(server_port);
    for (std::uint8_t v : {baud_code, data_bits, parity, stop_bits, flow, packing_char})
      b.push_back(v);
    put16(packing_size);
    put16(packing_time);
    put16(idle_time);
    b.push_back(debug_off);
    put(version.begin(), version.end());
    for (std::uint8_t v : {dhcp, udp_mode, connected, dns}) b.push_back(v);
    put(dns_server.begin(), dns_server.end());
    std::array<std::uint8_t, 32> name{};
    for (std::size_t i = 0; i < domain.size() && i < name.size(); ++i) {
      name[i] = static_cast<std::uint8_t>(domain[i]);
    }
    put(name.begin(), name.end());
    b.push_back(save_marker);
    put(trailer.begin(), trailer.end());
    return b;
  }

  // A discovered module as the board table keeps it: answer bytes 0..81, then five zeros.
  Bytes stored() const {
    Bytes b = bytes();
    b.resize(82);
    b.resize(87, 0);
    return b;
  }

  // A module's answer: the tag and the first 82 record bytes (86 bytes in all).
  Bytes answer(const std::string& tag = "IMIN") const {
    Bytes b(tag.begin(), tag.end());
    const Bytes record = bytes();
    b.insert(b.end(), record.begin(), record.begin() + 82);
    return b;
  }

  std::string MacText() const {
    static const char* k_hex = "0123456789ABCDEF";
    std::string text;
    for (std::uint8_t v : mac) {
      if (!text.empty()) text += ':';
      text += k_hex[v >> 4];
      text += k_hex[v & 0xF];
    }
    return text;
  }

  static TestRecord WithMac(std::uint8_t last) {
    TestRecord record;
    record.mac[5] = last;
    return record;
  }

  // A module of the private test LAN: MAC ending in `last_mac_byte`, at 10.77.0.`last_ip_byte`.
  static TestRecord OnTestLan(std::uint8_t last_mac_byte, std::uint8_t last_ip_byte) {
    TestRecord record = WithMac(last_mac_byte);
    record.local_ip = {10, 77, 0, last_ip_byte};
    return record;
  }
};

}  // namespace lanthorn::testing
