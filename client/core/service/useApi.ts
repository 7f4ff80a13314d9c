import { useAppDeps } from "../boot/ServicesProvider";
import type { ApiNames, ApiSlice } from "./slice";

/**
 * The service operations a screen calls, as its typed slice of the catalogue: the screen names
 * them (`useApi<{ teacher: "journal" }>()`) and the type checker holds it to those, each with the
 * catalogue's own arguments and result.
 */
export function useApi<S extends ApiNames>(): ApiSlice<S> {
  return useAppDeps().api;
}
