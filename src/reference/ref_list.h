#pragma once
// The References List (`ref_list`): the references a person maintains, by name, each opening
// the browser on its identifier in show mode.

#include <string>
#include <vector>

namespace reference {

struct RefListRow {
    std::string text;  // as shown, beginning with two blanks
    std::string nkl;
};
const std::vector<RefListRow>& ref_list_rows();

// What `start_ref(i)` opens: row i's identifier (counted from 1) followed by "<SHOW>"; ""
// for 0 (no row highlighted) or a row that is not there.
std::string start_ref_id(int i);

}  // namespace reference
