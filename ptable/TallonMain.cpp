#include <cstdio>

int main() {
  std::fputs("Tallon: not built yet\n", stderr);
  return 1;
}
