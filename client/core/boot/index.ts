export type * from "./appDeps";
export { ServicesProvider, useAppDeps } from "./ServicesProvider";
