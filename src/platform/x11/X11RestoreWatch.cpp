#include "platform/x11/X11RestoreWatch.h"

bool X11RestoreWatch::Notice(X11WindowNews news) {
  if (!iconified_) {
    return false;
  }
  switch (news) {
    case X11WindowNews::Unmapped:
      unmapPending_ = false;
      return false;
    case X11WindowNews::Mapped:
      // The map that follows our own unmap is the restore; the unmap's own news comes first.
      return !unmapPending_;
    case X11WindowNews::WmStateIconic:
    case X11WindowNews::NetHidden:
      hiddenSeen_ = true;
      return false;
    case X11WindowNews::WmStateNormal:
    case X11WindowNews::NetShown:
      return hiddenSeen_;
    case X11WindowNews::Other:
      return false;
  }
  return false;
}
