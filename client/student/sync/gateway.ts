import type { Result } from "../../core/result";
import type { SaveResponsesRequest } from "../../core/service";

// The attempt operations the engine needs; the service facade and the demo both fit behind it.
export interface AttemptGateway {
  get(schoolId: string, attemptId: string): Promise<Result<unknown>>;
  save(
    schoolId: string,
    attemptId: string,
    request: SaveResponsesRequest,
  ): Promise<Result<unknown>>;
  submit(schoolId: string, attemptId: string): Promise<Result<unknown>>;
  takeOver(schoolId: string, attemptId: string): Promise<Result<unknown>>;
  receipt(schoolId: string, attemptId: string): Promise<Result<unknown>>;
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
