/** Where the identity provider's client token and session id are kept between launches. */
export const IDENTITY_RECORD_KEY = "vx.desktop.clerkClient";

export interface IdentityRecord {
  client: string;
  sessionId: string;
}

/** Anything but a JSON object with both strings counts as no record. */
export function parseIdentityRecord(text: string | null): IdentityRecord | null {
  if (text === null) return null;
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  if (typeof value !== "object" || value === null) return null;
  const { client, sessionId } = value as Record<string, unknown>;
  if (typeof client !== "string" || typeof sessionId !== "string") return null;
  if (client === "" || sessionId === "") return null;
  return { client, sessionId };
}

export function serializeIdentityRecord(record: IdentityRecord): string {
  return JSON.stringify({ client: record.client, sessionId: record.sessionId });
}
