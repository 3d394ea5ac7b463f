#pragma once
// Errors of the table engine are values: every call returns a Status (or a Result<T>),
// never throws. The kind is machine-readable; `errnum` is the number the table access
// layer's lock-failure handler dispatches on; the message names the file.

#include <optional>
#include <string>
#include <utility>

namespace engine {

// Error numbers the access layer knows by number.
inline constexpr int kErrFileInUse = 108;      // table held by another seat (header or exclusive)
inline constexpr int kErrRecordInUse = 109;    // record locked by another seat
inline constexpr int kErrAccessDenied = 1705;  // exclusive open refused while others have it open
inline constexpr int kErrIndexMissing = 1707;  // the table's index file does not exist
inline constexpr int kErrOther = 1;            // everything else (damaged file, I/O, bad argument)

enum class Code {
    ok,
    not_found,      // file, field, tag or alias does not exist
    in_use,         // 108
    record_in_use,  // 109
    access_denied,  // 1705
    index_missing,  // 1707: the table opened without its index
    corrupt,        // the file is damaged or not a table of a kind we read
    unsupported,    // a field type, memo or expression we do not handle
    invalid,        // bad argument from the caller (no current record, wrong type, too wide ...)
    io,             // the operating system refused a read or write (disk full ...)
    read_only,      // the file or its file system cannot be written: read, never changed
};

class [[nodiscard]] Status {
public:
    Status() = default;
    static Status ok() { return {}; }
    static Status error(Code code, std::string message) { return Status(code, std::move(message)); }

    bool is_ok() const { return code_ == Code::ok; }
    explicit operator bool() const { return is_ok(); }
    Code code() const { return code_; }
    const std::string& message() const { return message_; }
    // The number the lock-failure handler dispatches on (108, 109, 1705, 1707 or kErrOther).
    int errnum() const;

private:
    Status(Code code, std::string message) : code_(code), message_(std::move(message)) {}
    Code code_ = Code::ok;
    std::string message_;
};

template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : value_(std::move(value)) {}
    Result(Status status) : status_(std::move(status)) {}

    bool is_ok() const { return status_.is_ok(); }
    explicit operator bool() const { return is_ok(); }
    const Status& status() const { return status_; }
    T& value() { return *value_; }
    const T& value() const { return *value_; }
    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }

private:
    std::optional<T> value_;
    Status status_;
};

}  // namespace engine
