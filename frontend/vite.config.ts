import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";

export default defineConfig({
  plugins: [react()],
  base: "./",
  build: {
    outDir: "dist",
    emptyOutDir: true,
    // The page is served from inside the executable; no inline scripts, so
    // the content security policy can forbid them.
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
  },
  test: {
    environment: "happy-dom",
    include: ["src/**/*.test.ts", "src/**/*.test.tsx"],
    // A bound, not a budget: a test rendering the editor can take seconds on
    // a small CI machine under load; one that hangs still fails.
    testTimeout: 20_000,
  },
});
