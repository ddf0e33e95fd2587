// While one lives, the calling thread may not raise its own scheduling priority: the player's
// start-up and "Hight Priority" ask for it, and a test running as root on a shared machine would
// otherwise get it. The system refuses them as it refuses an ordinary user (CAP_SYS_NICE out of
// the effective set, no RLIMIT_NICE headroom); both come back when it ends. Threads started
// meanwhile keep the reduced set.
#pragma once

#include <algorithm>
#include <iterator>

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

class RefusedPriorityRaise {
 public:
  RefusedPriorityRaise() {
    getrlimit(RLIMIT_NICE, &limit_);
    rlimit none = limit_;
    none.rlim_cur = 0;
    setrlimit(RLIMIT_NICE, &none);
    capsRead_ = syscall(SYS_capget, &header_, caps_) == 0;
    if (!capsRead_) return;
    __user_cap_data_struct reduced[_LINUX_CAPABILITY_U32S_3];
    std::copy(std::begin(caps_), std::end(caps_), std::begin(reduced));
    reduced[CAP_TO_INDEX(CAP_SYS_NICE)].effective &= ~CAP_TO_MASK(CAP_SYS_NICE);
    syscall(SYS_capset, &header_, reduced);
  }
  ~RefusedPriorityRaise() {
    if (capsRead_) syscall(SYS_capset, &header_, caps_);
    setrlimit(RLIMIT_NICE, &limit_);
  }
  RefusedPriorityRaise(const RefusedPriorityRaise&) = delete;
  RefusedPriorityRaise& operator=(const RefusedPriorityRaise&) = delete;

  // The thread's nice value when this began.
  int niceThen() const { return nice_; }

 private:
  int nice_ = getpriority(PRIO_PROCESS, 0);
  rlimit limit_{};
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct caps_[_LINUX_CAPABILITY_U32S_3]{};
  bool capsRead_ = false;
};
