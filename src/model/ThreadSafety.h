// Clang's thread-safety annotations: with -Wthread-safety the compiler checks that data
// marked GUARDED_BY is touched only with its lock held and that a function marked
// REQUIRES is called with it. Other compilers see nothing.
#pragma once

#if defined(__clang__)
#define TAP_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define TAP_THREAD_ANNOTATION(x)
#endif

#define CAPABILITY(x) TAP_THREAD_ANNOTATION(capability(x))
#define SCOPED_CAPABILITY TAP_THREAD_ANNOTATION(scoped_lockable)
#define GUARDED_BY(x) TAP_THREAD_ANNOTATION(guarded_by(x))
#define PT_GUARDED_BY(x) TAP_THREAD_ANNOTATION(pt_guarded_by(x))
#define REQUIRES(...) TAP_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define ACQUIRE(...) TAP_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define RELEASE(...) TAP_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define EXCLUDES(...) TAP_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define NO_THREAD_SAFETY_ANALYSIS TAP_THREAD_ANNOTATION(no_thread_safety_analysis)
