import type { ServiceConfig } from "../../core/service/config";
import type { Method } from "../../core/service/perform";
import { perform } from "../../core/service/perform";
import type { AttemptGateway, SaveRequest } from "./wire";

const attemptPath = "/api/v1/schools/{schoolId}/attempts/{attemptId}";

// The attempt operations over the service layer, for use until the operations catalogue offers them.
export function serviceGateway(config: ServiceConfig): AttemptGateway {
  const call = (
    method: Method,
    suffix: string,
    schoolId: string,
    attemptId: string,
    body?: SaveRequest,
  ) =>
    perform<unknown>(
      config,
      { method, path: attemptPath + suffix, params: { schoolId, attemptId }, body },
      "body",
    );
  return {
    get: (schoolId, attemptId) => call("GET", "", schoolId, attemptId),
    save: (schoolId, attemptId, request) =>
      call("PATCH", "/responses", schoolId, attemptId, request),
    submit: (schoolId, attemptId) => call("POST", "/submit", schoolId, attemptId),
    takeOver: (schoolId, attemptId) => call("POST", "/takeover", schoolId, attemptId),
    receipt: (schoolId, attemptId) => call("GET", "/receipt", schoolId, attemptId),
  };
}

type Op<A extends unknown[]> = (
  ...args: A
) => Promise<
  | { ok: true; value: unknown }
  | { ok: false; error: { code: string | null; status: number | null; fields?: string[] } }
>;

// The catalogue's `attempts` group already has the gateway's shape; the engine reads every value
// through its own checks, so the catalogue's value types do not matter here.
export function gatewayFromApi(group: {
  get: Op<[string, string]>;
  save: (schoolId: string, attemptId: string, request: never) => ReturnType<Op<[]>>;
  submit: Op<[string, string]>;
  takeOver: Op<[string, string]>;
  receipt: Op<[string, string]>;
}): AttemptGateway {
  return {
    get: (s, a) => group.get(s, a),
    save: (s, a, request) => group.save(s, a, request as never),
    submit: (s, a) => group.submit(s, a),
    takeOver: (s, a) => group.takeOver(s, a),
    receipt: (s, a) => group.receipt(s, a),
  };
}
