#!/bin/sh
# Fails when a library of the program other than platform/kernel calls the system itself:
# the calls below must not be among the symbols it leaves for the linker to find.
# Usage: system-calls-only-in-kernel.sh NM LIBRARY...
set -u
nm=$1
shift
calls='open open64 __open_2 openat openat64 __openat_2 creat fsync fdatasync syncfs sync
fstat fstat64 fstatat fstatat64 stat stat64 lstat lstat64 statx statfs fstatfs access
faccessat euidaccess mkdir mkdirat rmdir chdir fchdir getcwd getrandom unlink unlinkat
remove rename renameat renameat2 link linkat symlink symlinkat readlink realpath madvise
posix_madvise mmap munmap mallopt malloc_trim flock lockf read __read_chk pread pread64
write pwrite pwrite64 lseek lseek64 close pipe pipe2 sigaction signal dup dup2 dup3
fcntl fcntl64 ftruncate fchmod chmod mkstemp mkostemp opendir fdopendir readdir
readdir64 closedir isatty ioctl'
pattern=$(printf '%s\n' $calls | sed 's/.*/^&$/' | paste -sd'|')
status=0
for library in "$@"; do
    if ! symbols=$("$nm" --undefined-only --format=just-symbols "$library"); then
        echo "cannot list the symbols of $library" >&2
        exit 1
    fi
    if [ -z "$symbols" ]; then
        echo "$library leaves no symbol to the linker: not a library of the program?" >&2
        exit 1
    fi
    found=$(printf '%s\n' "$symbols" | sed 's/@.*//' | grep -E "$pattern" | sort -u | paste -sd' ')
    if [ -n "$found" ]; then
        echo "$(basename "$library") calls the system itself ($found): that belongs in platform/kernel" >&2
        status=1
    fi
done
exit $status
