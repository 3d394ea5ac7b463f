#pragma once
// What a view hears from a row model, one word a notification, in order: "reset",
// "changed F-L", "insert F+N", "remove F+N", "move F+N>T". Header-only: the tests that use
// it link the row model.

#include <algorithm>
#include <string>
#include <vector>

#include "util/row_model.h"

namespace testsupport {

struct HeardRows : util::RowModel::Observer {
    std::vector<std::string> said;
    // How many times it heard WORD.
    long count(const std::string& word) const { return std::count(said.begin(), said.end(), word); }

    void before_reset() override { said.push_back("reset"); }
    void after_reset() override {}
    void rows_changed(int first, int last) override {
        said.push_back("changed " + std::to_string(first) + "-" + std::to_string(last));
    }
    void before_insert(int first, int count) override {
        said.push_back("insert " + std::to_string(first) + "+" + std::to_string(count));
    }
    void after_insert() override {}
    void before_remove(int first, int count) override {
        said.push_back("remove " + std::to_string(first) + "+" + std::to_string(count));
    }
    void after_remove() override {}
    void before_move(int first, int count, int to) override {
        said.push_back("move " + std::to_string(first) + "+" + std::to_string(count) + ">" + std::to_string(to));
    }
    void after_move() override {}
};

}  // namespace testsupport
