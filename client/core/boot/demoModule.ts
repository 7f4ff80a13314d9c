import type * as DemoModule from "../../demo";

let loading: Promise<typeof DemoModule> | null = null;

/** The demo workspace's module, fetched once; a fetch that failed is tried again next time. */
export function loadDemoModule(): Promise<typeof DemoModule> {
  loading ??= import("../../demo").catch((error: unknown) => {
    loading = null;
    throw error;
  });
  return loading;
}
