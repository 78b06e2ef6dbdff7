#include <cstdio>

int main() {
    std::puts("Ужимчик: окно ещё не готово.");
    return 0;
}
