// Built and run at configure time: does the kernel run programs of the target ABI?
#include <string>

int main() {
   std::string s("ok");
   return s.size() == 2 ? 0 : 1;
}
