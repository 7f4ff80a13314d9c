export { createIdentityClient, TOKEN_MARGIN_MS, type IdentityClientDeps } from "./identityClient";
export { IDENTITY_RECORD_KEY, parseIdentityRecord, type IdentityRecord } from "./record";
export { tokenExpiry } from "./sessionToken";
export * from "./types";
