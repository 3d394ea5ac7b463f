#pragma once
// Small readers and writers of the files the seed tests look at.

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/table.h"

namespace seedtest {

inline std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Every live record of a table as field name (lower case) to raw bytes, trailing blanks
// dropped.
using Row = std::map<std::string, std::string>;
inline std::vector<Row> read_rows(const std::string& path) {
    auto opened = engine::Table::open(path);
    if (!opened) throw std::runtime_error(path + ": " + opened.status().message());
    auto& t = **opened;
    std::vector<Row> rows;
    engine::Status st;
    for (st = t.go_top(); st && !t.eof(); st = t.skip()) {
        Row r;
        for (const auto& f : t.fields()) {
            std::string name = f.name;
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            r[name] = rtrim(*t.get_raw(f.name));
        }
        rows.push_back(std::move(r));
    }
    EXPECT_TRUE(st.is_ok()) << st.message();
    EXPECT_TRUE(t.close().is_ok());
    return rows;
}

inline void write_file(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace seedtest
