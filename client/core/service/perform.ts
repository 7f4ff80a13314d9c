import { fail, type Result } from "../result";
import { withTimeout } from "../timeout";
import { DEFAULT_TIMEOUT_MS, type ServiceConfig } from "./config";
import { applyMapping, type Mapping } from "./mapping";
import { buildHeaders, buildUrl, hasHeader, type Query } from "./request";
import { readEnvelope, readSuccessBody, type SuccessBody } from "./response";

const TOKEN_TIMEOUT_MESSAGE = "Session token request timed out";
const REQUEST_TIMEOUT_MESSAGE = "Network request timed out or was aborted";

export type Method = "GET" | "POST" | "PUT" | "PATCH" | "DELETE";

export interface ServiceRequest {
  method: Method;
  path: string;
  params: Record<string, unknown>;
  query?: Query;
  // Undefined means the request has no body.
  body?: unknown;
  headers?: Record<string, string>;
}

type Answer =
  { ok: true; body: SuccessBody } | { ok: false; status: number; code: string; fields: string[] };

function notify(callback: () => void) {
  try {
    callback();
  } catch {
    // A failing listener must not turn the caller's answer into an exception.
  }
}

// Builds, sends and maps one service request; every outcome, including local faults, is a Result.
export async function perform<T>(
  config: ServiceConfig,
  request: ServiceRequest,
  mapping: Mapping<T>,
): Promise<Result<T>> {
  try {
    const url = buildUrl(config.baseUrl, request.path, request.params, request.query);
    // A missing identifier would otherwise send the literal template to the service.
    if (url === null) return fail("INTERNAL_ERROR", null);
    const body = request.body === undefined ? undefined : JSON.stringify(request.body);
    const headers = buildHeaders(config.app, request.headers, body !== undefined);
    const timeoutMs = config.timeoutMs ?? DEFAULT_TIMEOUT_MS;

    let token: string | null;
    try {
      token = await withTimeout(() => config.tokens.getToken(), timeoutMs, TOKEN_TIMEOUT_MESSAGE);
    } catch {
      return fail(null, null);
    }
    if (token && !hasHeader(headers, "Authorization")) headers.Authorization = `Bearer ${token}`;

    const controller = new AbortController();
    let answer: Answer;
    try {
      answer = await withTimeout(
        async (): Promise<Answer> => {
          const response = await config.fetch(url, {
            method: request.method,
            headers,
            body,
            redirect: "follow",
            signal: controller.signal,
          });
          if (response.status >= 200 && response.status <= 299) {
            return {
              ok: true,
              body:
                mapping === "none"
                  ? undefined
                  : await readSuccessBody(
                      response,
                      typeof mapping === "object" && "text" in mapping ? mapping.text : undefined,
                    ),
            };
          }
          return { ok: false, status: response.status, ...(await readEnvelope(response)) };
        },
        timeoutMs,
        REQUEST_TIMEOUT_MESSAGE,
        { onTimeout: () => controller.abort() },
      );
    } catch {
      return fail(null, null);
    }

    if (answer.ok) return applyMapping(mapping, answer.body);
    if (answer.status === 426) notify(config.onUpdateRequired);
    if (answer.status === 401) notify(config.onUnauthenticated);
    return fail(answer.code, answer.status, answer.fields);
  } catch {
    return fail("INTERNAL_ERROR", null);
  }
}
