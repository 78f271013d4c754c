/* A hook library that lacks the Process entry point. */
int Configure(void** ctxp, int argc, char* argv[], int high) {
  (void)argc; (void)argv; (void)high;
  *ctxp = 0;
  return 0;
}

void Release(void* ctx) { (void)ctx; }
