#pragma once

// What the resident-memory benchmarks read: /proc/self/status and the heap's own figures.

#include <malloc.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <string>

namespace bench {

struct Memory {
  double resident = 0;     // all of it, the program's own code and libraries' included
  double anonymous = 0;    // what the program allocated: its heap, stacks and maps
  double heap_in_use = 0;  // of the heap, what is allocated now
  // Blocks past the allocator's mmap threshold, mapped on their own and not in heap_in_use: a
  // vector that outgrows the threshold moves its bytes from one to the other.
  double mapped = 0;
  double peak_resident = 0;  // the most resident the process has been so far
};

// The largest of each figure over the samples.
inline Memory Max(const Memory& a, const Memory& b) {
  return {std::max(a.resident, b.resident), std::max(a.anonymous, b.anonymous),
          std::max(a.heap_in_use, b.heap_in_use), std::max(a.mapped, b.mapped),
          std::max(a.peak_resident, b.peak_resident)};
}

// A "Name:   123 kB" line of /proc/self/status, in bytes; 0 when absent.
inline double StatusBytes(const std::string& status, const std::string& name) {
  const auto at = status.find(name + ":");
  return at == std::string::npos ? 0 : std::stod(status.substr(at + name.size() + 1)) * 1024;
}

inline Memory Measure() {
  std::ifstream file("/proc/self/status");
  const std::string status((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
  const struct mallinfo2 heap = mallinfo2();
  return {StatusBytes(status, "VmRSS"), StatusBytes(status, "RssAnon"),
          static_cast<double>(heap.uordblks), static_cast<double>(heap.hblkhd),
          StatusBytes(status, "VmHWM")};
}

// Resident bytes of the mapped files whose path holds `part` (from /proc/self/smaps): how much of
// the resident figure is a library's code, e.g. the software GL driver's compiler, which a phone's
// GPU driver does not carry.
inline double MappedFileResident(const std::string& part) {
  std::ifstream smaps("/proc/self/smaps");
  double bytes = 0;
  bool counting = false;
  for (std::string line; std::getline(smaps, line);) {
    if (line.rfind("Rss:", 0) == 0) {
      if (counting) bytes += std::stod(line.substr(4)) * 1024;
    } else if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) &&
               line.find('-') != std::string::npos && line.find(':') > line.find(' ')) {
      counting = line.find(part) != std::string::npos;
    }
  }
  return bytes;
}

inline double GrowthPercent(double from, double to) {
  return from > 0 ? (to - from) / from * 100 : 0;
}

}  // namespace bench
