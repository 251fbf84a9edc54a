/* A file system without file leases, for a program started with this library preloaded
 * (LD_PRELOAD): every fcntl(F_SETLEASE) fails with EINVAL, as it does on NFS, SMB and sshfs
 * and on a file another user owns. With QUILLORY_SHIM_NO_EXCHANGE=1 in the environment,
 * renameat2(RENAME_EXCHANGE) fails with EINVAL too, as on NFS. Everything else goes to the C
 * library as it would. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef int (*fcntl_fn)(int, int, ...);
typedef int (*renameat2_fn)(int, const char *, int, const char *, unsigned int);

/* fcntl's third argument is an int or a pointer: passed on as a pointer-sized word, as the C
 * library's own wrapper reads it. */
static int forward_fcntl(const char *name, int fd, int cmd, void *arg)
{
    static fcntl_fn next_fcntl;
    static fcntl_fn next_fcntl64;
    fcntl_fn *slot = strcmp(name, "fcntl64") == 0 ? &next_fcntl64 : &next_fcntl;
    if (!*slot)
        *slot = (fcntl_fn)dlsym(RTLD_NEXT, name);
    if (!*slot) {
        errno = ENOSYS;
        return -1;
    }
    return (*slot)(fd, cmd, arg);
}

int fcntl(int fd, int cmd, ...)
{
    va_list ap;
    va_start(ap, cmd);
    void *arg = va_arg(ap, void *);
    va_end(ap);
    if (cmd == F_SETLEASE) {
        errno = EINVAL;
        return -1;
    }
    return forward_fcntl("fcntl", fd, cmd, arg);
}

int fcntl64(int fd, int cmd, ...)
{
    va_list ap;
    va_start(ap, cmd);
    void *arg = va_arg(ap, void *);
    va_end(ap);
    if (cmd == F_SETLEASE) {
        errno = EINVAL;
        return -1;
    }
    return forward_fcntl("fcntl64", fd, cmd, arg);
}

int renameat2(int olddirfd, const char *oldpath, int newdirfd, const char *newpath, unsigned int flags)
{
    static renameat2_fn next;
    if ((flags & RENAME_EXCHANGE) != 0) {
        const char *refuse = getenv("QUILLORY_SHIM_NO_EXCHANGE");
        if (refuse && strcmp(refuse, "1") == 0) {
            errno = EINVAL;
            return -1;
        }
    }
    if (!next)
        next = (renameat2_fn)dlsym(RTLD_NEXT, "renameat2");
    if (!next) {
        errno = ENOSYS;
        return -1;
    }
    return next(olddirfd, oldpath, newdirfd, newpath, flags);
}
