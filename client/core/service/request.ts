// Request building: URL from base, template and query; headers in their order of precedence.

export type QueryValue = string | number | boolean | null | undefined | readonly unknown[] | object;
export type Query = Record<string, QueryValue>;

const PLACEHOLDER = /\{([A-Za-z0-9_]+)\}/g;

export function placeholdersOf(template: string): string[] {
  return [...template.matchAll(PLACEHOLDER)].map((match) => match[1] as string);
}

export function trimBaseUrl(baseUrl: string): string {
  return baseUrl.endsWith("/") ? baseUrl.slice(0, -1) : baseUrl;
}

// Identifiers are opaque, but an empty one or a dot segment would change which resource the path
// names once the URL is normalised, so such a value counts as missing.
function usablePathValue(value: unknown): value is string | number {
  if (typeof value === "number") return Number.isFinite(value);
  return typeof value === "string" && value !== "" && value !== "." && value !== "..";
}

// Fills every {name} with its value as an encoded URI component; null when one has no usable value.
export function fillPath(template: string, params: Record<string, unknown>): string | null {
  let missing = false;
  const path = template.replace(PLACEHOLDER, (_, name: string) => {
    const value = params[name];
    if (!usablePathValue(value)) {
      missing = true;
      return "";
    }
    return encodeURIComponent(String(value));
  });
  return missing ? null : path;
}

function pairs(name: string, value: unknown): string[] {
  if (value === null || value === undefined) return [];
  if (Array.isArray(value)) return value.flatMap((entry) => pairs(name, entry));
  if (typeof value === "object") {
    return Object.entries(value).flatMap(([key, entry]) => pairs(`${name}[${key}]`, entry));
  }
  return [`${encodeURIComponent(name)}=${encodeURIComponent(String(value))}`];
}

export function queryString(query: Query | undefined): string {
  if (!query) return "";
  const joined = Object.entries(query)
    .flatMap(([name, value]) => pairs(name, value))
    .join("&");
  return joined === "" ? "" : `?${joined}`;
}

export function buildUrl(
  baseUrl: string,
  template: string,
  params: Record<string, unknown>,
  query?: Query,
): string | null {
  const path = fillPath(template, params);
  return path === null ? null : `${trimBaseUrl(baseUrl)}${path}${queryString(query)}`;
}

// Later entries win, compared without regard to case; the first spelling of a name is kept.
export function buildHeaders(
  app: { platform: string; version: string },
  own: Record<string, string> | undefined,
  hasBody: boolean,
): Record<string, string> {
  const headers = new Map<string, [string, string]>();
  const put = (name: string, value: string) => {
    const key = name.toLowerCase();
    headers.set(key, [headers.get(key)?.[0] ?? name, value]);
  };
  put("Content-Type", "application/json");
  put("X-Client-Platform", app.platform);
  put("X-Client-Version", app.version);
  for (const [name, value] of Object.entries(own ?? {})) put(name, value);
  if (!hasBody) headers.delete("content-type");
  return Object.fromEntries(headers.values());
}

export function hasHeader(headers: Record<string, string>, name: string): boolean {
  const wanted = name.toLowerCase();
  return Object.keys(headers).some((key) => key.toLowerCase() === wanted);
}
