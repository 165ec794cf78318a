// Happens-before annotations for ThreadSanitizer builds.
// Qt's libraries are not instrumented, so a hand-off through them (a posted event, the
// out-of-line recursive mutex) is invisible to the sanitizer. Code that hands data over that
// way marks the hand-off with these; in other builds they vanish.
#pragma once

#if defined(__SANITIZE_THREAD__)
#define ZT4R_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ZT4R_TSAN 1
#endif
#endif

#ifdef ZT4R_TSAN
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
// Everything this thread did before ZT4R_HAPPENS_BEFORE(a) is seen by a thread after its
// ZT4R_HAPPENS_AFTER(a).
#define ZT4R_HAPPENS_BEFORE(addr) __tsan_release((void*)(addr))
#define ZT4R_HAPPENS_AFTER(addr) __tsan_acquire((void*)(addr))
#else
#define ZT4R_HAPPENS_BEFORE(addr) ((void)0)
#define ZT4R_HAPPENS_AFTER(addr) ((void)0)
#endif
