#pragma once
// A file of named values: the installation settings (names beginning "spr_") and the
// per-user values ("usr_"). One value a line, readable and editable by hand:
//
//     # comment
//     spr_soft C "/opt/kovran"
//     spr_p_adm N 3
//     spr_isroefix L .F.
//
// Types: C text (quoted, with \\ \" \n \r \t escapes), N number, L logical (.T./.F.).
// A line of a type this program does not know is carried through unchanged, and so is
// every name it does not know: writing puts back all values in the order they were read.

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace app {

struct MemValue {
    char type = 'C';       // 'C', 'N', 'L' or a type kept as read
    std::string text;      // C: the text; N: the number as written; L: "T" or "F"; other: raw
};

class MemFile {
public:
    // Parses the file's text; lines that are not "name type value" are dropped.
    static MemFile parse(const std::string& bytes);
    std::string serialize() const;

    // Reads the file when it exists and takes over every value it holds (others stay).
    // Returns false when there is no such file.
    bool read(const std::string& path);
    // Writes every value anew; false when the file could not be written.
    bool write(const std::string& path) const;

    bool has(const std::string& name) const;
    const MemValue* find(const std::string& name) const;
    void set(const std::string& name, MemValue value);
    void set_text(const std::string& name, const std::string& text);
    void set_number(const std::string& name, double number);
    void set_logical(const std::string& name, bool value);

    // The value when it is of that type, nothing otherwise.
    std::optional<std::string> text(const std::string& name) const;
    std::optional<double> number(const std::string& name) const;
    std::optional<bool> logical(const std::string& name) const;

    const std::vector<std::pair<std::string, MemValue>>& values() const { return values_; }

private:
    std::vector<std::pair<std::string, MemValue>> values_;
    // Where each name (in capitals) is in values_: a file of many names reads in linear time.
    std::unordered_map<std::string, size_t> where_;
    // Lines end as the file's first line did; a value of a type this program does not know
    // keeps every byte, a CR at its end included.
    bool crlf_ = false;
};

}  // namespace app
