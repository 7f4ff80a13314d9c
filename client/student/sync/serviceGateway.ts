import type { ServiceConfig } from "../../core/service/config";
import type { Method } from "../../core/service/perform";
import { perform } from "../../core/service/perform";
import type { AttemptGateway, SaveRequest } from "./wire";

const attemptPath = "/api/v1/schools/{schoolId}/attempts/{attemptId}";

// The attempt operations over the service layer, for use until the operations catalogue offers them.
export function serviceGateway(config: ServiceConfig): AttemptGateway {
  const call = (method: Method, suffix: string, schoolId: string, attemptId: string, body?: SaveRequest) =>
    perform<unknown>(config, { method, path: attemptPath + suffix, params: { schoolId, attemptId }, body }, "body");
  return {
    get: (schoolId, attemptId) => call("GET", "", schoolId, attemptId),
    save: (schoolId, attemptId, request) => call("PATCH", "/responses", schoolId, attemptId, request),
    submit: (schoolId, attemptId) => call("POST", "/submit", schoolId, attemptId),
    takeOver: (schoolId, attemptId) => call("POST", "/takeover", schoolId, attemptId),
    receipt: (schoolId, attemptId) => call("GET", "/receipt", schoolId, attemptId),
  };
}
