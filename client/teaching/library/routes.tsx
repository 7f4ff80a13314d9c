import { useAppDeps } from "../../core/boot/ServicesProvider";
import { useMember } from "../../core/frame/member";
import type { ScreenProps, ScreenTable } from "../../core/frame/RouteScreen";
import { NewQuestionScreen } from "./NewQuestionScreen";
import { QuestionBankScreen } from "./QuestionBankScreen";
import { QuestionDetailScreen } from "./QuestionDetailScreen";

function QuestionsRoute({ navigate }: ScreenProps) {
  return <QuestionBankScreen api={useAppDeps().api} member={useMember()} navigate={navigate} />;
}

// Idempotency keys of creates: random, one per form submission.
export const newRequestKey = () => crypto.randomUUID();

function NewQuestionRoute({ navigate }: ScreenProps) {
  return (
    <NewQuestionScreen
      api={useAppDeps().api}
      member={useMember()}
      navigate={navigate}
      newKey={newRequestKey}
    />
  );
}

function QuestionRoute({ route, navigate }: ScreenProps) {
  const versionId = route.params?.versionId;
  return (
    <QuestionDetailScreen
      api={useAppDeps().api}
      member={useMember()}
      navigate={navigate}
      versionId={typeof versionId === "string" ? versionId : ""}
    />
  );
}

/** The question bank, the new-question form and the question detail. */
export const questionRouteScreens: ScreenTable = {
  questions: QuestionsRoute,
  newQuestion: NewQuestionRoute,
  question: QuestionRoute,
};
