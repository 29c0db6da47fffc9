/* Preloaded into scanimage by the Scanner tests: SANE's test backend ends each scan's reader thread
   with an asynchronous pthread_cancel that can land inside free() and leave the allocator locked,
   which hangs the process. Without it the backend's join waits for the thread to return (see
   Scanner/testing/SaneTestBackend.cpp, which does the same inside the test binaries). */
#include <pthread.h>

int pthread_cancel(pthread_t thread) {
  (void)thread;
  return 0;
}
