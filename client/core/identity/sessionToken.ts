import { decodeBase64Url } from "../signin/base64url";

function claims(jwt: string): Record<string, unknown> | null {
  const payload = jwt.split(".")[1];
  if (payload === undefined) return null;
  const bytes = decodeBase64Url(payload);
  if (!bytes) return null;
  try {
    const value: unknown = JSON.parse(new TextDecoder().decode(bytes));
    return typeof value === "object" && value !== null ? (value as Record<string, unknown>) : null;
  } catch {
    return null;
  }
}

function seconds(value: unknown): number | null {
  return typeof value === "number" && Number.isFinite(value) ? value : null;
}

/**
 * When the cached token stops being usable, in local milliseconds. With `iat` the lifetime is
 * counted from when the request went out (never later than when the token was issued), so a lab
 * machine whose clock is off still reuses tokens for their real lifetime. Without a readable
 * `exp` the token is always stale.
 */
export function tokenExpiry(jwt: string, requestedAt: number): number {
  const payload = claims(jwt);
  const exp = seconds(payload?.exp);
  if (exp === null) return 0;
  const iat = seconds(payload?.iat);
  if (iat !== null && exp >= iat) return requestedAt + (exp - iat) * 1000;
  return exp * 1000;
}
