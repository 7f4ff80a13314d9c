import { fullCatalogue } from "../../core/service/catalogue/index";
import type { OperationEntry } from "../../core/service/operation";
import type { OperationName } from "./route";

// The demo answers an operation at the method and path the catalogue declares for it, so the
// client and the demo can never disagree on where an operation lives.

export interface OperationRoute {
  name: OperationName;
  method: string;
  pattern: RegExp;
  params: string[];
}

export function declared(name: string): OperationEntry<never> | undefined {
  const dot = name.indexOf(".");
  const group = fullCatalogue[name.slice(0, dot)];
  const entry =
    group && Object.hasOwn(group, name.slice(dot + 1)) ? group[name.slice(dot + 1)] : undefined;
  return entry as OperationEntry<never> | undefined;
}

export function routeOf(name: OperationName): OperationRoute {
  const entry = declared(name);
  if (!entry) throw new Error(`${name} is not a catalogue operation`);
  const params: string[] = [];
  const source = entry.path
    .replace(/[.*+?^$()|[\]\\]/g, "\\$&")
    .replace(/\{(\w+)\}/g, (_m, param: string) => {
      params.push(param);
      return "([^/]+)";
    });
  return { name, method: entry.method, pattern: new RegExp(`^${source}$`), params };
}

/** The operation a request names, with its path parameters decoded; null when none does. */
export function findOperation(
  routes: readonly OperationRoute[],
  method: string,
  path: string,
): { name: OperationName; params: Record<string, string> } | null {
  for (const route of routes) {
    if (route.method !== method) continue;
    const m = route.pattern.exec(path);
    if (!m) continue;
    const params: Record<string, string> = {};
    try {
      route.params.forEach((param, i) => (params[param] = decodeURIComponent(m[i + 1]!)));
    } catch {
      continue;
    }
    return { name: route.name, params };
  }
  return null;
}
