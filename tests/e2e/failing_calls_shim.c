/* Preloaded into the app to make one system call fail: MORVANE_FAIL_CALL names it
 * ("getrandom" or "pthread_create"). Thread starts fail only when the program itself asks: the web
 * engine's libraries start threads of their own while they load, before the program runs.
 * Every other call goes to the C library. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <link.h>
#include <stdint.h>
#include <pthread.h>
#include <stdlib.h>
#include <string.h>
#include <sys/random.h>
#include <sys/types.h>

static int failing(const char* name) {
  const char* chosen = getenv("MORVANE_FAIL_CALL");
  return chosen && strcmp(chosen, name) == 0;
}

ssize_t getrandom(void* buffer, size_t length, unsigned int flags) {
  if (failing("getrandom")) {
    errno = ENOSYS;
    return -1;
  }
  ssize_t (*real)(void*, size_t, unsigned int) = (ssize_t(*)(void*, size_t, unsigned int))dlsym(RTLD_NEXT, "getrandom");
  return real(buffer, length, flags);
}

struct Caller {
  uintptr_t address;
  int in_program;
};

static int find_in_program(struct dl_phdr_info* object, size_t size, void* data) {
  (void)size;
  struct Caller* caller = data;
  for (int i = 0; i < object->dlpi_phnum; ++i) {
    const ElfW(Phdr)* segment = &object->dlpi_phdr[i];
    const uintptr_t start = object->dlpi_addr + segment->p_vaddr;
    if (segment->p_type == PT_LOAD && caller->address >= start && caller->address < start + segment->p_memsz)
      caller->in_program = 1;
  }
  return 1; /* the program is the first object: look no further */
}

int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*), void* argument) {
  struct Caller caller = {(uintptr_t)__builtin_return_address(0), 0};
  if (failing("pthread_create")) {
    dl_iterate_phdr(find_in_program, &caller);
    if (caller.in_program) return EAGAIN;
  }
  int (*real)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*) =
      (int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*))dlsym(RTLD_NEXT, "pthread_create");
  return real(thread, attr, start, argument);
}
