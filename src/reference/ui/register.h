#pragma once
// Joins the reference windows to the program: the lookup fields' browser, the reference
// commands of the menu and toolbar, the References List, and the estimates window behind
// Open, Save As and Delete.

namespace app { class kovran; }

namespace reference::ui {

void register_reference_windows(app::kovran& app);

}  // namespace reference::ui
