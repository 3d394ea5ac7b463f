/*
 * Keeps open tables in numbered work areas, each under an alias, and remembers which area is
 * selected. use() empties the area, opens the table and settles its alias before storing both.
 * Calls that take an alias turn it into a number through area_of(). Areas start at 1, so 0 stands
 * for no area in every lookup. Selection is only a number: select() by number accepts an area
 * without a table, and closing a table leaves the selection alone.
 */
#include "engine/workspace.h"

#include <cstdio>

#include "engine/dbf.h"

namespace engine {
namespace {

std::string stem_of(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    // Only the last extension goes, and a leading dot is kept: "a.b.dbf" gives "a.b", ".dbf" stays
    // whole.
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

}  // namespace

Result<std::string> Workspace::use(int area, const std::string& path, const OpenOptions& options,
                                   const std::string& alias) {
    if (area < 1 || area > kMaxArea) return Status::error(Code::invalid, "work area " + std::to_string(area) + " does not exist");
    (void)close(area);  // what the area held goes whatever its close says; the new open is what counts
    OpenOptions o = options;
    // Zero counts as not given. A caller's own value serves the open only, as the table is set to
    // the workspace's retry afterwards.
    if (o.retry_seconds == 0) o.retry_seconds = retry_;
    if (!o.fs) o.fs = fs_;
    auto t = Table::open(path, o);
    // The area was closed above, so a failed open leaves it empty.
    if (!t) return t.status();
    std::string name = alias.empty() ? stem_of(path) : alias;
    // With "items" already in area 1, opening another items.dbf in area 3 yields "W3". The same
    // happens to an alias the caller chose, so callers should go by the returned name.
    const int other = area_of(name);
    if (other != 0 && other != area) {
        // Formatted, not "W" + std::to_string(): GCC 12 misjudges that concatenation at -O3.
        char w[16];
        std::snprintf(w, sizeof w, "W%d", area);
        name = w;
    }
    (*t)->set_retry(retry_);
    areas_[area] = Area{name, std::move(*t)};
    return name;
}

Status Workspace::close(int area) {
    auto it = areas_.find(area);
    if (it == areas_.end()) return Status::ok();
    Status s = it->second.table->close();
    // The area is freed even when the table's close fails; the caller still gets that status.
    areas_.erase(it);
    return s;
}

Status Workspace::close(const std::string& alias) {
    const int a = area_of(alias);
    if (a == 0) return Status::error(Code::not_found, "no table is open under the alias " + alias);
    return close(a);
}

void Workspace::close_all() {
    for (auto& [n, a] : areas_) (void)a.table->close();  // closes release every lock; nothing to report at the end
    areas_.clear();
}

// The pointer is borrowed: it must not be used after the area is closed or opened again.
Table* Workspace::table(int area) const {
    auto it = areas_.find(area);
    return it == areas_.end() ? nullptr : it->second.table.get();
}

// An unknown alias becomes area 0, which use() never fills, so the result is nullptr.
Table* Workspace::table(const std::string& alias) const { return table(area_of(alias)); }

int Workspace::area_of(const std::string& alias) const {
    for (auto& [n, a] : areas_)
        if (dbf::iequals(a.alias, alias)) return n;
    return 0;
}

std::string Workspace::alias_of(int area) const {
    auto it = areas_.find(area);
    return it == areas_.end() ? std::string() : it->second.alias;
}

Status Workspace::select(int area) {
    if (area < 1 || area > kMaxArea) return Status::error(Code::invalid, "work area " + std::to_string(area) + " does not exist");
    selected_ = area;
    return Status::ok();
}

Status Workspace::select(const std::string& alias) {
    const int a = area_of(alias);
    if (a == 0) return Status::error(Code::not_found, "no table is open under the alias " + alias);
    selected_ = a;
    return Status::ok();
}

int Workspace::lowest_free(int from) const {
    // A start below 1 is raised to 1; one above kMaxArea finds nothing and gives 0.
    for (int a = std::max(1, from); a <= kMaxArea; ++a)
        if (!in_use(a)) return a;
    return 0;
}

int Workspace::highest_free() const {
    for (int a = kMaxArea; a >= 1; --a)
        if (!in_use(a)) return a;
    return 0;
}

void Workspace::set_retry(double seconds) {
    // Kept for tables opened later, while the loop reaches those already open.
    retry_ = seconds;
    for (auto& [n, a] : areas_) a.table->set_retry(seconds);
}

}  // namespace engine
