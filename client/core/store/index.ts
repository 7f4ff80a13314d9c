export type { KeyValueStore } from "./keyValueStore";
export { createClientStore } from "./clientStore";
export { createDemoStore } from "./demoStore";
export { fitsOneValue, maxValueBytes } from "./keyValueStore";
