// The makers of the peers of each kind of control, for the factory.
#pragma once

#include <memory>

#include "peers/win32/Peers.h"

namespace win32 {

// Makers that return a WinPeer leave the window to the factory, which calls Create on the result.
// A new kind needs a maker here and a branch in CreateWinPeer.
std::unique_ptr<WinPeer> MakeLabelPeer(Win32Platform& p, vcl::Label& c);
std::unique_ptr<WinPeer> MakeButtonPeer(Win32Platform& p, vcl::Button& c);
std::unique_ptr<WinPeer> MakeCheckPeer(Win32Platform& p, vcl::CheckBox& c);
std::unique_ptr<WinPeer> MakeGroupBoxPeer(Win32Platform& p, vcl::GroupBox& c);
std::unique_ptr<WinPeer> MakeEditPeer(Win32Platform& p, vcl::Edit& c);
std::unique_ptr<WinPeer> MakeComboPeer(Win32Platform& p, vcl::ComboBox& c);
std::unique_ptr<WinPeer> MakeListBoxPeer(Win32Platform& p, vcl::ListBox& c);
std::unique_ptr<WinPeer> MakeCheckListPeer(Win32Platform& p, vcl::CheckListBox& c);
std::unique_ptr<WinPeer> MakeBevelPeer(Win32Platform& p, vcl::Bevel& c);
std::unique_ptr<WinPeer> MakeProgressPeer(Win32Platform& p, vcl::ProgressBar& c);
std::unique_ptr<WinPeer> MakeListViewPeer(Win32Platform& p, vcl::ListView& c);
std::unique_ptr<WinPeer> MakeToolBarPeer(Win32Platform& p, vcl::ToolBar& c);
// The one maker that returns the plain Peer type: the factory passes the result on as it is,
// without calling Create.
std::unique_ptr<platform::Peer> MakeToolButtonPeer(Win32Platform& p, vcl::ToolButton& c);
std::unique_ptr<WinPeer> MakePageControlPeer(Win32Platform& p, vcl::PageControl& c);
std::unique_ptr<WinPeer> MakeTabSheetPeer(Win32Platform& p, vcl::TabSheet& c);
std::unique_ptr<WinPeer> MakeTreeViewPeer(Win32Platform& p, vcl::TreeView& c);
// Takes any Control, because the factory falls back on it for controls that no earlier branch
// matched.
std::unique_ptr<WinPeer> MakePanelPeer(Win32Platform& p, vcl::Control& c);
std::unique_ptr<WinPeer> MakeImagePeer(Win32Platform& p, vcl::Image& c);
std::unique_ptr<WinPeer> MakeSpeedButtonPeer(Win32Platform& p, vcl::SpeedButton& c);
std::unique_ptr<WinPeer> MakeBitBtnPeer(Win32Platform& p, vcl::BitBtn& c);

}  // namespace win32
