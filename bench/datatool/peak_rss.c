/* Runs a program and writes its exit status, its peak resident set and its wall time:
 *
 *     bench_peak_rss RESULT STDOUT PROGRAM [ARGS...]
 *
 * The program reads /dev/null, writes its standard output to STDOUT and keeps this
 * launcher's standard error; RESULT receives one line "status maxrss_kib wall_ns".
 *
 * A forked child starts with its parent's resident set as its peak, so a benchmark that
 * forked the measured program itself would report at least its own size. This launcher,
 * plain C and nothing else in memory, is what the measured program is forked from. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: bench_peak_rss RESULT STDOUT PROGRAM [ARGS...]\n");
        return 2;
    }
    struct timespec start, end;
    clock_gettime(CLOCK_MONOTONIC, &start);
    pid_t pid = fork();
    if (pid < 0) {
        perror("bench_peak_rss: fork");
        return 2;
    }
    if (pid == 0) {
        int in = open("/dev/null", O_RDONLY);
        int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0) {
            perror("bench_peak_rss: redirect");
            _exit(127);
        }
        close(in);
        close(out);
        execv(argv[3], argv + 3);
        perror("bench_peak_rss: exec");
        _exit(127);
    }
    int status = 0;
    struct rusage ru;
    if (wait4(pid, &status, 0, &ru) != pid) {
        perror("bench_peak_rss: wait4");
        return 2;
    }
    clock_gettime(CLOCK_MONOTONIC, &end);
    const long long ns = (long long)(end.tv_sec - start.tv_sec) * 1000000000LL + (end.tv_nsec - start.tv_nsec);
    FILE* result = fopen(argv[1], "w");
    if (!result) {
        perror("bench_peak_rss: result");
        return 2;
    }
    fprintf(result, "%d %ld %lld\n", WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), ru.ru_maxrss,
            ns);
    return fclose(result) == 0 ? 0 : 2;
}
