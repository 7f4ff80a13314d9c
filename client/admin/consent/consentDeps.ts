import type { Result } from "../../core/result";
import type {
  ConsentAttestation,
  ConsentLedger,
  ConsentRecord,
  ConsentWithdrawal,
} from "../../core/service/catalogue/workspace";

export interface ConsentDeps {
  consents(schoolId: string): Promise<Result<ConsentLedger>>;
  attestConsent(
    schoolId: string,
    membershipId: string,
    request: ConsentAttestation,
  ): Promise<Result<ConsentRecord>>;
  withdrawConsent(
    schoolId: string,
    membershipId: string,
    consentId: string,
    request: ConsentWithdrawal,
  ): Promise<Result<ConsentRecord>>;
  now(): number;
}
